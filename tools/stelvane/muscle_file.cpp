/*
 * Reads one point file into a MuscleFile through importRaw, after stat has ruled out a missing
 * path or a folder, and gives the labels and widths the reports print heads and muscles with. A
 * path that reaches the reader is first remembered as an input, so a later output check can refuse
 * to write over it. A refusal leaves its reason in the caller's string and, for a line the reader
 * refused, that line's number and whether it held a non-finite number.
 */
#include "tools/stelvane/muscle_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/raw_file.h"
#include "tools/stelvane/output_file.h"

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
  // an output may not be written over what was read
  rememberInput(path);
  file.path = path;
  // the reader starts from an empty muscle, whatever this MuscleFile held before
  file.muscle = Muscle();
  const RawLoadResult read = importRaw(path, file.muscle, file.viewCentre);
  if (!read) {
    file.refusedLine = read.line;
    file.notFinite = read.reason == kNotFiniteReason;
    reason = read.line > 0 ? "line " + std::to_string(read.line) + ": " + read.reason : read.reason;
    return false;
  }
  // a file that ends early still counts as read: the caller gets what the reader took from it,
  // with this flag set
  file.endedEarly = read.outcome == RawLoadOutcome::endedEarly;
  return true;
}

std::string headLabel(const Muscle& muscle, unsigned head) {
  // an index past the muscle's heads is labelled as an unnamed head, "head N", instead of being
  // read out of range
  return headLabel(head < muscle.heads.size() ? muscle.heads[head].name : std::string(), head);
}

std::string headLabel(const std::string& name, unsigned head) {
  // heads count from 1 in text: index 0 with no name gives "head 1"
  return name.empty() ? "head " + std::to_string(head + 1) : printableName(name);
}

std::string headPlace(const Muscle& muscle, unsigned head) {
  return "head " + std::to_string(head + 1) + " (" + headLabel(muscle, head) + ")";
}

std::string headPlace(const std::string& name, unsigned head) {
  return "head " + std::to_string(head + 1) + " (" + headLabel(name, head) + ")";
}

std::string muscleLabel(const Muscle& muscle) { return printableName(muscle.name); }

std::size_t textWidth(const std::string& text) {
  std::size_t width = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) ++width;
  return width;
}
