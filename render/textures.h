#pragma once
// the interface images, loaded as GL textures through DevIL.
#include <string>

// starts DevIL's core, utility layer and GL binding with GL as the renderer
void initialiseImageLibrary();

// loads name from the working directory, else from imagesDir; 0 when neither loads.
// the image is loaded with its origin at the lower left, so texture (0,0) is the
// picture's bottom-left corner and it appears upright.
unsigned loadInterfaceTexture(const std::string& name, const std::string& imagesDir);
