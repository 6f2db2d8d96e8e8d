#include "files/muscle_folder.h"

#include "files/file_io.h"

namespace {
std::string muscleFolder(const std::string& muscleName) {
  const std::size_t first = muscleName.find_first_not_of('/');
  return first == std::string::npos ? std::string() : muscleName.substr(first);
}
}  // namespace

std::string pathInMuscleFolder(const std::string& muscleName, const std::string& fileName) {
  const std::string folder = muscleFolder(muscleName);
  return folder.empty() ? fileName : folder + "/" + fileName;
}

void createMuscleFolder(const std::string& muscleName) {
  const std::string folder = muscleFolder(muscleName);
  if (!folder.empty()) folderCreate(folder.c_str());
}
