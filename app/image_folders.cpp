/*
 * Derives the folders that may hold the interface images from the executable's path, which it
 * reads from /proc/self/exe.
 */
#include "app/image_folders.h"

#include <unistd.h>

#include <climits>

#ifndef SV_DATA_FROM_BIN
#define SV_DATA_FROM_BIN "../share/stelvane"
#endif

std::vector<std::string> interfaceImageFolders(const std::string& executable) {
  const std::size_t slash = executable.find_last_of('/');
  if (slash == std::string::npos) return {"images"};
  const std::string dir = executable.substr(0, slash);
  // the literals join at compile time, so "/usr/bin/x" gives "/usr/bin/images" and
  // "/usr/bin/../share/stelvane/images".
  return {dir + "/images", dir + "/" SV_DATA_FROM_BIN "/images"};
}

std::string runningExecutable() {
  char path[PATH_MAX];
  // readlink writes no terminator, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  return std::string(path, std::size_t(n));
}
