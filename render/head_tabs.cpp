#include "render/head_tabs.h"

namespace {
constexpr int kFirstRight = 145;
constexpr int kPitch = 100;
constexpr int kTabWidth = 95;
}  // namespace

HeadTabRow headTabRow(int width, unsigned headCount, unsigned currentHead) {
  HeadTabRow row;
  // whole tabs the width holds, at least one
  const int fit = width >= kFirstRight ? (width - kFirstRight) / kPitch + 1 : 1;
  unsigned first = 0;
  if (currentHead < headCount && currentHead >= unsigned(fit)) first = currentHead - fit + 1;
  row.scrolled = first > 0;
  for (unsigned i = first; i < headCount; ++i) {
    const int right = kFirstRight + kPitch * int(i - first);
    if (right - kTabWidth >= width) break;
    row.tabs.push_back({i, right});
  }
  return row;
}
