#pragma once
// the status line along the bottom of the window, as text: the arm, where the operator
// is in the muscle (head, layer, fibre, its points and length, the muscle's points) and
// the last save, or the failed save that stays until one succeeds.
#include <chrono>
#include <ctime>
#include <string>

#include "files/save_status.h"
#include "model/arm_status.h"

class MuscleEditor;

struct StatusLineInput {
  const MuscleEditor* editor;  // may be null: nothing about the muscle
  ArmStatus arm;
  SaveStatus save;
  std::chrono::steady_clock::time_point now;  // to place the arm's `since` on the clock
  std::time_t wallNow;                        // the same moment, local time for display
  bool unsaved = false;  // the muscle changed since it was last saved or loaded
};

struct StatusLine {
  std::string work;  // "Head 1/2 biceps   Layer 1/3   Fibre 2/4: 5 points, 12.3 mm   ..."
  std::string arm;   // "Arm: COM1, 19200 baud", "Arm: COM1 not answering since 10:31:02", ...
  std::string save;  // "Saved biceps/recover1.raw at 10:31:40", the changes since, or the failure
  bool armTrouble = false;   // the arm is missing or not answering
  bool saveFailing = false;  // the last save failed: shown as a warning
};

StatusLine buildStatusLine(const StatusLineInput& in);
