#pragma once
// the muscle folder: the muscle name taken as a path relative to the working directory.
#include <string>

// the folder is the muscle name with its leading "/" dropped, so it never escapes to the
// root; "" (the working directory) for an empty name.

// folder + "/" + fileName, or fileName alone for the working directory
std::string pathInMuscleFolder(const std::string& muscleName, const std::string& fileName);

// creates the folder, one level; the outcome is left to the open that follows
void createMuscleFolder(const std::string& muscleName);
