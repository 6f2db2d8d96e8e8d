#include "app/path_entry.h"

#include "files/path_completion.h"
#include "model/operator_messages.h"

namespace {
// names beyond these are summed up: a message is one line of the window
constexpr std::size_t kNamesTold = 8;
}  // namespace

void completeTypedPath(UiState& ui) {
  const PathCompletion c = completePath(ui.typedText);
  // a second Tab that adds nothing lists the names, as a shell does
  const bool stuck = c.text == ui.typedText;
  ui.typedText = c.text;
  if (!stuck || c.candidates.empty()) return;
  std::string names;
  for (std::size_t i = 0; i < c.candidates.size() && i < kNamesTold; ++i)
    names += (i ? "  " : "") + c.candidates[i];
  if (c.candidates.size() > kNamesTold)
    names += "  (" + std::to_string(c.candidates.size() - kNamesTold) + " more)";
  tellOperatorAbout(MessageTopic::load, MessageKind::info, "%s\n", names.c_str());
}
