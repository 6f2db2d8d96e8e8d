#pragma once
// the outcome of the last save, for the operator: where the work was last written, or
// why the last attempt failed (a failure stays until a save succeeds)
#include <ctime>
#include <string>

struct SaveStatus {
  bool failing = false;  // the last save (autosave, S, on closing) failed
  std::string lastPath;  // the last file written successfully ("" before the first)
  std::time_t lastTime = 0;
  std::string failedPath;  // when failing: the file that could not be written
  std::string reason;      // when failing: why (the OS error)
};
