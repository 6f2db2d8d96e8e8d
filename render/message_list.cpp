#include "render/message_list.h"

ShownMessages shownMessages(const std::vector<OperatorMessage>& told,
                            std::chrono::steady_clock::time_point now) {
  ShownMessages out;
  for (auto m = told.rbegin(); m != told.rend() && out.newestFirst.size() < kMessagesShown; ++m) {
    const auto until = m->when + (m->shownFor.count() > 0 ? m->shownFor : kMessageShownFor);
    // a message stamped a moment after `now` (told while this frame was built) still shows
    if (until <= now) continue;
    out.newestFirst.push_back(*m);
    if (!out.nextExpiry || until < *out.nextExpiry) out.nextExpiry = until;
  }
  return out;
}
