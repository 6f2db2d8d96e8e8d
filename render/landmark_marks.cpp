/*
 * maps each landmark into the reference frame through the editor, in the editor's order, and sets
 * the origin-to-insertion line only when findLandmark finds both.
 */
#include "render/landmark_marks.h"

#include "model/edit/muscle_editor.h"

LandmarkMarks landmarkMarks(const MuscleEditor& editor) {
  LandmarkMarks m;
  for (const Landmark& l : editor.landmarks()) m.points.push_back(editor.toReferenceFrame(l.point));
  const Landmark* o = findLandmark(editor.landmarks(), kOriginLandmark);
  const Landmark* i = findLandmark(editor.landmarks(), kInsertionLandmark);
  if (o && i) {
    m.hasLine = true;
    m.origin = editor.toReferenceFrame(o->point);
    m.insertion = editor.toReferenceFrame(i->point);
  }
  return m;
}
