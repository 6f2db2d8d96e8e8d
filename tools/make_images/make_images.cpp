// writes the eight interface images into the folder given (the working directory if none)
#include <cstdio>
#include <string>

#include "tools/make_images/interface_images.h"
#include "tools/make_images/tiff_writer.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    fprintf(stderr, "usage: %s [output folder]\n", argv[0]);
    return 2;
  }
  const std::string dir = argc == 2 ? argv[1] : ".";
  int status = 0;
  for (const InterfaceImage& image : paintInterfaceImages()) {
    const std::string path = dir + "/" + image.fileName;
    if (!writeRgbaTiff(path, image.canvas)) {
      fprintf(stderr, "could not write %s\n", path.c_str());
      status = 1;
    }
  }
  return status;
}
