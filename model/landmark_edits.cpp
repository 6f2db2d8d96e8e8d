/*
 * Records a landmark touch as one undoable step. A copy of the list gets the new point, replacing
 * every landmark of that name or else appending one, and a LandmarkList op swaps it in.
 * setLandmarks replaces the list without history.
 */
#include "model/digitizer_application.h"

void DigitizerApplication::recordLandmark(const std::string& name, Point3 p) {
  ++revision_;
  ++muscleRevision_;  // work to save: a close or a load saves it first
  ++landmarksRecorded_;
  lastLandmark_ = name;
  const Selection before = selection();
  Landmarks next = landmarks_;
  bool replaced = false;
  for (Landmark& l : next)
    if (l.name == name) {
      l.point = p;
      replaced = true;
    }
  if (!replaced) next.push_back({name, p});
  edit::Op op = edit::LandmarkList{std::move(next)};
  edit::perform(op, fields());
  if (recording())
    record(formatText("%s landmark \"%s\"", replaced ? "touched again" : "recorded", name.c_str()),
           before, std::move(op));
}

void DigitizerApplication::setLandmarks(Landmarks landmarks) {
  ++revision_;
  landmarks_ = std::move(landmarks);
}
