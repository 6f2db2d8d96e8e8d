#pragma once
// the muscle folder: a folder named after the muscle, directly inside the working
// directory. a name that cannot be such a folder is refused where it is typed; a name read
// from a point file that cannot be one leaves the files in the working directory itself.
#include <string>

// the longest muscle name whose scene file name (name, " - ", the time, ".pa") one folder
// entry can hold while it is being written (with ".tmp" after it)
constexpr std::size_t kMaxMuscleNameBytes = 255 - 30 - 4;

// why the name cannot name the muscle folder (a sentence for the operator), or "" when it
// can: no visible character, "." or "..", a "/", or too long for the scene file's name
std::string muscleNameProblem(const std::string& muscleName);

// the folder for a muscle name: the name unchanged, or "" (the working directory) for a
// name that muscleNameProblem refuses
std::string muscleFolder(const std::string& muscleName);

// folder + "/" + fileName, or fileName alone for the working directory
std::string pathInMuscleFolder(const std::string& muscleName, const std::string& fileName);

// creates the folder, one level; when it is new the working directory is synced, so the
// folder survives a power cut with the files saved in it. false (errno set) when the
// folder does not exist afterwards.
bool createMuscleFolder(const std::string& muscleName);

// the muscle's two recovery files: autosaves alternate between them, so a save cut short
// leaves the one before it whole; S saves the first
constexpr const char* kRecoveryFiles[2] = {"recover1.raw", "recover2.raw"};

// the alternation of the autosaves between the recovery files
struct RecoveryAlternation {
  bool second = false;  // the next autosave writes the second file
  // the file the next autosave writes
  const char* next() const { return kRecoveryFiles[second ? 1 : 0]; }
  // the next file, and the alternation moves on
  const char* take() {
    const char* name = next();
    skip();
    return name;
  }
  // the next autosave writes the other file
  void skip() { second = !second; }
};

// the recovery file of the muscle that was written last ("<folder>/recover2.raw" when it is
// newer than recover1.raw), the one a load most likely wants; "" when it has neither
std::string newestRecoveryFile(const std::string& muscleName);
