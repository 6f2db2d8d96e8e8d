#pragma once
// a tiny 5 x 7 bitmap font with just the letters the logo needs.
#include <string>

#include "tools/make_images/canvas.h"

// writes text reading from bottom to top (turned a quarter left), each font pixel a
// scale x scale block; the baseline is the vertical line x = baselineX, the first letter
// starts at y = startY. letters without a glyph are skipped. returns the end y.
int drawUpwardText(Canvas& canvas, const std::string& text, int baselineX, int startY, int scale,
                   Rgba colour);
// the length in pixels that drawUpwardText would cover
int upwardTextLength(const std::string& text, int scale);
