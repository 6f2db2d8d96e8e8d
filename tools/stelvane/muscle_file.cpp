#include "tools/stelvane/muscle_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "files/raw_file.h"

bool readMuscleFile(const std::string& path, MuscleFile& file, std::string& reason) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    reason = "is a folder, not a point file";
    return false;
  }
  file.path = path;
  file.model =
      std::make_unique<DigitizerApplication>(1, 19200, DigitizerApplication::ArmLink::offline);
  const RawLoadResult read = importRaw(*file.model, path, file.viewCentre);
  if (!read) {
    file.refusedLine = read.line;
    reason = read.line > 0 ? "line " + std::to_string(read.line) + ": " + read.reason : read.reason;
    return false;
  }
  file.endedEarly = read.outcome == RawLoadOutcome::endedEarly;
  return true;
}

std::string headLabel(const DigitizerApplication& model, unsigned head) {
  const auto& names = model.headNames();
  if (head < names.size() && !names[head].empty()) return names[head];
  return "head " + std::to_string(head + 1);
}
