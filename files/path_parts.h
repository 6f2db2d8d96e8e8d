#pragma once
// a path split at its last "/": the folder before it ("" for none) and the name after it
#include <string>

std::string folderOf(const std::string& path);
std::string fileNameOf(const std::string& path);
