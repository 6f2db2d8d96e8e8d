#pragma once
// the eight interface images, each painted at exactly the size the overlay draws it.
#include <string>
#include <vector>

#include "tools/make_images/canvas.h"

struct InterfaceImage {
  std::string fileName;
  Canvas canvas;
};

std::vector<InterfaceImage> paintInterfaceImages();
