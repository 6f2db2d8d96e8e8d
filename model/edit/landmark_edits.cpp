/*
 * Records landmarks touched with the stylus as undoable steps, and sets them outright for the
 * reader.
 */
#include "model/edit/muscle_editor.h"

void MuscleEditor::recordLandmark(const std::string& name, Point3 p) {
  changed();  // work to save: a close or a load saves it first
  Landmarks next = muscle_.landmarks;
  bool replaced = false;
  // every landmark of that name moves to p; a new name is appended, and the whole list swaps in as
  // one step
  for (Landmark& l : next)
    if (l.name == name) {
      l.point = p;
      replaced = true;
    }
  if (!replaced) next.push_back({name, p});
  commit(formatText("%s landmark \"%s\"", replaced ? "touched again" : "recorded", name.c_str()),
         selection_, edit::LandmarkList{std::move(next)});
}

void MuscleEditor::setLandmarks(Landmarks landmarks) {
  ++revision_;
  muscle_.landmarks = std::move(landmarks);
}
