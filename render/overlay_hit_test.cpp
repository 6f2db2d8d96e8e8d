/*
 * Maps a click in window pixels, y down from the top, to the overlay element under it: first the
 * five command buttons, placed relative to the window's centre column, then the head tabs as
 * headTabRow lays them out for this width and current head. A click on neither returns the
 * default, nothing with head 0.
 */
#include "render/overlay_hit_test.h"

#include "render/head_tabs.h"
#include "render/window_layout.h"

using namespace layout;

namespace {
// Both ends are excluded, so a click exactly on low or high misses.
bool inside(int v, int low, int high) { return low < v && v < high; }
}  // namespace

OverlayHit hitTestCommands(int x, int y, int width, unsigned headCount, unsigned currentHead) {
  const int c = width / 2;
  static const OverlayHitKind kButtonKinds[5] = {
      OverlayHitKind::addLayer, OverlayHitKind::addHead, OverlayHitKind::exportScene,
      OverlayHitKind::importRaw, OverlayHitKind::setReferenceFrame};
  if (y < kButtonHeight) {
    for (int i = 0; i < 5; ++i)
      if (inside(x, c + kCommandButtons[i].leftFromCentre, c + kCommandButtons[i].rightFromCentre))
        return {kButtonKinds[i], 0};
  }
  if (inside(y, kTabTopFromTop, kTabBottomFromTop)) {
    for (const HeadTab& tab : headTabRow(width, headCount, currentHead).tabs) {
      const int r = tab.right + kTabHitPastPicture;
      // The icon is tested before the tab, so a point inside both answers headIcon.
      if (inside(x, r - kViewIconHitWidth, r)) return {OverlayHitKind::headIcon, tab.head};
      if (inside(x, r - kTabHitWidth, r)) return {OverlayHitKind::headTab, tab.head};
    }
  }
  return {};
}

bool hitsTextOk(int x, int y, int width, int height) {
  const int c = width / 2, m = height / 2;
  // the panel's pixels run up from its bottom row; the mouse's y runs down from the top
  const int panelLeft = c - kPanelWidth / 2, panelTopFromMiddle = kPanelHeight / 2;
  return inside(x, panelLeft + kOkLeft, panelLeft + kOkRight) &&
         inside(y, m + panelTopFromMiddle - kOkTop, m + panelTopFromMiddle - kOkBottom);
}
