#pragma once
// where the scene shows the muscle's landmarks: each in the current layer's frame, as the
// stylus tip is shown, and the line of action between origin and insertion when both are
// there. worked out without GL; scene_gl.cpp draws them.
#include <vector>

#include "model/muscle/point3.h"

class MuscleEditor;

struct LandmarkMarks {
  std::vector<Point3> points;
  bool hasLine = false;
  Point3 origin, insertion;
};
LandmarkMarks landmarkMarks(const MuscleEditor& editor);
