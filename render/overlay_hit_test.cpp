#include "render/overlay_hit_test.h"

#include "render/head_tabs.h"
#include "render/overlay.h"

namespace {
bool inside(int v, int low, int high) { return low < v && v < high; }
}  // namespace

OverlayHit hitTestCommands(int x, int y, int width, int height, unsigned headCount,
                           unsigned currentHead) {
  (void)height;
  const int c = width / 2;
  static const OverlayHitKind kButtonKinds[5] = {
      OverlayHitKind::addLayer, OverlayHitKind::addHead, OverlayHitKind::exportScene,
      OverlayHitKind::importRaw, OverlayHitKind::setReferenceFrame};
  if (y < 16) {
    for (int i = 0; i < 5; ++i)
      if (inside(x, c + kOverlayButtons[i].left, c + kOverlayButtons[i].right))
        return {kButtonKinds[i], 0};
  }
  if (inside(y, 16, 32)) {
    for (const HeadTab& tab : headTabRow(width, headCount, currentHead).tabs) {
      const int r = tab.right + 5;
      if (inside(x, r - 20, r)) return {OverlayHitKind::headIcon, tab.head};
      if (inside(x, r - 100, r)) return {OverlayHitKind::headTab, tab.head};
    }
  }
  return {};
}

bool hitsTextOk(int x, int y, int width, int height) {
  const int c = width / 2, m = height / 2;
  return inside(x, c, c + 120) && inside(y, m + 24, m + 56);
}
