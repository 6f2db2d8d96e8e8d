/*
 * For "a/b/c.raw" the folder is "a/b" and the name "c.raw"; without a slash, "" and the whole
 * path.
 */
#include "files/path_parts.h"

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
