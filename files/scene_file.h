#pragma once
// the ascii scene export: one degree-1 curve per fibre of two or more points, under
// transform nodes for muscle, head, layer and fibre, in a file named after the time.
#include <ctime>
#include <string>

#include "model/muscle/muscle.h"

// what an export did: the file it wrote (or could not) and why not
struct SceneExportResult {
  bool ok = false;
  std::string path;
  int error = 0;  // errno of the failure when not ok
  explicit operator bool() const { return ok; }
};

// writes "<muscle> - <time stamp>.pa" into the muscle folder, points shifted so that the
// view centre is the origin. reports the attempt, "Failed to write!" or "Success!".
// not ok when the file cannot be written completely; an earlier file of that name stays.
SceneExportResult writeSceneFile(const Muscle& muscle, const Point3& viewCentre);

// the time stamp of an export, asctime's layout with a two-digit day:
// "Sun Dec 06 09:55:14 2026"
std::string sceneTimeStamp(const std::tm& localTime);

// seam for tests: where the export reads the local time. nullptr restores the system clock.
using LocalTimeSource = std::tm (*)();
void setLocalTimeSource(LocalTimeSource source);
