#pragma once
// where the head tabs sit: kTabPitch apart from kFirstTabRight (render/window_layout.h). when
// they do not all fit in the window's width the row scrolls so that the current head's
// tab is whole (the tabs before it give way); the drawing and the mouse use this one list.
#include <vector>

struct HeadTab {
  unsigned head;
  int right;  // the tab picture's right edge; it spans right - 95 .. right
};

struct HeadTabRow {
  std::vector<HeadTab> tabs;  // left to right, only those at least partly in the window
  bool scrolled = false;      // heads before the first tab are hidden
};

HeadTabRow headTabRow(int width, unsigned headCount, unsigned currentHead);
