#pragma once
// the charting library the study report carries inside itself (so it opens offline)
#include <string_view>

std::string_view plotLibrary();
std::string_view plotLibraryName();  // its name and version
