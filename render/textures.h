#pragma once
// the interface images, loaded as GL textures through DevIL.
#include <string>
#include <vector>

// starts DevIL's core, utility layer and GL binding with GL as the renderer
void initialiseImageLibrary();

// loads name from the working directory, else from the first of `folders` that has it; 0
// when none loads.
// the image is loaded with its origin at the lower left, so texture (0,0) is the
// picture's bottom-left corner and it appears upright.
unsigned loadInterfaceTexture(const std::string& name, const std::vector<std::string>& folders);
