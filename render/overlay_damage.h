#pragma once
// where one overlay differs from the next, as rectangles of window pixels: a frame drawn
// over the last one redraws the scene and the overlay only there. the items are compared
// in drawing order (what comes before and after a run of changes stays matched), so a
// line added to the message list changes only the items from it on.
#include <optional>
#include <string>
#include <vector>

#include "render/capture_flash.h"
#include "render/overlay.h"
#include "render/pixel_rect.h"

// the pixels a text's glyphs can cover around its pen at (x, y): the 10-point font's
// ascent above, its descent below, and a glyph's overhang either side
constexpr int kTextAbove = 15, kTextBelow = 5, kTextOverhang = 3;

// where an item can put pixels; textWidth: the width drawText gives a text
PixelRect itemReach(const OverlayItem& item, int (*textWidth)(const std::string&));
// where a ring's line can reach (its width and smoothing a few pixels past its radius)
PixelRect ringReach(const FlashRing& ring);

struct OverlayFrame {
  const Overlay* overlay;
  std::optional<FlashRing> ring;
};
struct OverlayChanges {
  // where the items or the ring differ (merged, clipped to the window): the scene below
  // is drawn again there, and the overlay over it
  std::vector<PixelRect> rects;
  // a ring where there was none: drawn last, over whatever the frame has below it, so
  // nothing under it needs drawing again
  bool ringAdded = false;
};
OverlayChanges overlayChanges(const OverlayFrame& before, const OverlayFrame& now, int width,
                              int height, int (*textWidth)(const std::string&));
