#include "files/muscle_folder.h"

#include "files/file_io.h"

namespace {
// white space and control characters show nothing; every other byte (UTF-8 included) does
bool isVisible(unsigned char c) { return c > ' ' && c != 127; }
}  // namespace

std::string muscleNameProblem(const std::string& name) {
  bool visible = false;
  for (unsigned char c : name) visible = visible || isVisible(c);
  if (!visible) return "The muscle name needs a visible character.";
  if (name == "." || name == "..") return "The muscle name cannot be \".\" or \"..\".";
  if (name.find('/') != std::string::npos) return "The muscle name cannot contain \"/\".";
  if (name.find('\0') != std::string::npos) return "The muscle name cannot contain a nul.";
  if (name.size() > kMaxMuscleNameBytes)
    return "The muscle name is too long (" + std::to_string(name.size()) + " bytes, at most " +
           std::to_string(kMaxMuscleNameBytes) + ").";
  return "";
}

std::string muscleFolder(const std::string& muscleName) {
  return muscleNameProblem(muscleName).empty() ? muscleName : std::string();
}

std::string pathInMuscleFolder(const std::string& muscleName, const std::string& fileName) {
  const std::string folder = muscleFolder(muscleName);
  return folder.empty() ? fileName : folder + "/" + fileName;
}

bool createMuscleFolder(const std::string& muscleName) {
  const std::string folder = muscleFolder(muscleName);
  if (folder.empty()) return true;
  bool created = false;
  if (!folderCreate(folder.c_str(), &created)) return false;
  // the new folder's entry lives in the working directory
  return !created || folderSync(".");
}

std::string newestRecoveryFile(const std::string& muscleName) {
  std::string newest;
  long long newestTime = 0;
  for (const char* name : kRecoveryFiles) {
    const std::string path = pathInMuscleFolder(muscleName, name);
    long long t;
    // to the nanosecond: saves go 1, 2, 1 ... and an undo can write recover1 a moment
    // after recover2. only on a file system that keeps whole seconds does a tie remain,
    // and then the second file is the likelier newer
    if (fileModificationNanoseconds(path.c_str(), t) && (newest.empty() || t >= newestTime)) {
      newest = path;
      newestTime = t;
    }
  }
  return newest;
}
