#pragma once
// the overlay in window pixels: textured rectangles and bitmap text.
#include <optional>
#include <string>
#include <vector>

#include "render/capture_flash.h"
#include "render/overlay.h"
#include "render/pixel_rect.h"

// one overlay pass: pixel projection, no depth test (the overlay lies on everything),
// alpha blending; draws the items in order (10-point Helvetica, letters 1 pixel apart)
// and the capture ring last, then gives the caller back its state and matrices
// the width drawText gives a text, in pixels
int overlayTextWidth(const std::string& text);

// only: draw just in these rectangles (over a frame whose overlay differs only there),
// the items that reach into each in their order; null for the whole window. ringOnTop
// (with only): the ring is new over that frame and drawn once, whole, after the rest
void drawOverlay(const Overlay& overlay, int width, int height,
                 const std::optional<FlashRing>& ring = std::nullopt,
                 const std::vector<PixelRect>* only = nullptr, bool ringOnTop = false);
