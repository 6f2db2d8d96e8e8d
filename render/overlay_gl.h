#pragma once
// the overlay in window pixels: textured rectangles and bitmap text.
#include <optional>
#include <string>

#include "render/capture_flash.h"
#include "render/overlay.h"

// one overlay pass: pixel projection, no depth test (the overlay lies on everything),
// alpha blending; draws the items in order (10-point Helvetica, letters 1 pixel apart)
// and the capture ring last, then gives the caller back its state and matrices
// the width drawText gives a text, in pixels
int overlayTextWidth(const std::string& text);

void drawOverlay(const Overlay& overlay, int width, int height,
                 const std::optional<FlashRing>& ring = std::nullopt);
