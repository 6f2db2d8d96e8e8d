#pragma once
// where the interface images are looked for when the working directory lacks them: beside
// the executable (the build copies them there), then in the data folder of the installed
// tree the executable sits in (bin/../share/stelvane/images), whatever that tree's prefix.
#include <string>
#include <vector>

// the folders to try, in order, for the executable at this path
std::vector<std::string> interfaceImageFolders(const std::string& executable);

// this process's executable, links resolved; "" when the system does not say
std::string runningExecutable();
