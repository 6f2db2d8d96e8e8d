/*
 * Sets up DevIL for GL and loads interface images as GL textures, trying the working directory and
 * then each folder in order until one loads. Each load uses a scratch DevIL image that is deleted
 * once its pixels are bound to a GL texture.
 */
#include <IL/il.h>
#include <IL/ilu.h>
#define ILUT_USE_OPENGL
#include <IL/ilut.h>
#include <unistd.h>

#include "render/textures.h"

void initialiseImageLibrary() {
  ilInit();
  iluInit();
  ilutInit();
  ilutRenderer(ILUT_OPENGL);
  // With the origin set, every image loaded afterwards is placed with its lower-left corner first.
  ilEnable(IL_ORIGIN_SET);
  ilOriginFunc(IL_ORIGIN_LOWER_LEFT);
}

namespace {
unsigned loadTexture(const std::string& path) {
  // checked first: a failed load must give 0, never the library's stand-in image
  if (access(path.c_str(), R_OK) != 0) return 0;
  ILuint image = 0;
  ilGenImages(1, &image);
  ilBindImage(image);
  unsigned texture = 0;
  if (ilLoadImage(path.c_str())) texture = ilutGLBindTexImage();
  // The DevIL image is deleted whether or not the load worked; only the GL texture remains.
  ilDeleteImages(1, &image);
  return texture;
}
}  // namespace

unsigned loadInterfaceTexture(const std::string& name, const std::vector<std::string>& folders) {
  unsigned texture = loadTexture(name);
  // The loop stops at the first folder giving a nonzero texture.
  for (auto f = folders.begin(); texture == 0 && f != folders.end(); ++f)
    texture = loadTexture(*f + "/" + name);
  return texture;
}
