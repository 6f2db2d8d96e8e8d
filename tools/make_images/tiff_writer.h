#pragma once
// baseline TIFF writer: one uncompressed strip of 8-bit RGBA with unassociated alpha,
// top row first (orientation 1), so any reader shows the picture upright.
#include <string>

#include "tools/make_images/canvas.h"

// the whole file as bytes; fixed content (no dates), so the same picture gives the same file
std::string encodeRgbaTiff(const Canvas& canvas);
bool writeRgbaTiff(const std::string& path, const Canvas& canvas);
