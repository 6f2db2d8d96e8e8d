#pragma once
// baseline TIFF writer: one uncompressed strip of 8-bit RGBA with unassociated alpha,
// top row first (orientation 1), so any reader shows the picture upright.
#include <string>

#include "tools/make_images/canvas.h"

// the whole file at path; fixed content (no dates), so the same picture gives the same
// file. false when it cannot be written.
bool writeRgbaTiff(const std::string& path, const Canvas& canvas);
