/*
 * lays the head tabs out from the first shown head, moved on just far enough that the current
 * head's tab lands among the fit whole ones.
 */
#include "render/head_tabs.h"

#include "render/window_layout.h"

using namespace layout;

HeadTabRow headTabRow(int width, unsigned headCount, unsigned currentHead) {
  HeadTabRow row;
  // whole tabs the width holds, at least one
  const int fit = width >= kFirstTabRight ? (width - kFirstTabRight) / kTabPitch + 1 : 1;
  unsigned first = 0;
  // e.g. fit 3 and current head 5: first becomes 3, so heads 3 to 5 fill the three whole places.
  if (currentHead < headCount && currentHead >= unsigned(fit)) first = currentHead - fit + 1;
  row.scrolled = first > 0;
  for (unsigned i = first; i < headCount; ++i) {
    const int right = tabRight(i - first);
    if (right - kTabWidth >= width) break;
    row.tabs.push_back({i, right});
  }
  return row;
}
