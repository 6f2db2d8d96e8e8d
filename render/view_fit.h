#pragma once
// where the camera stands to show the whole muscle: looking at the middle of the fibres
// drawn, from the home direction, far enough that a sphere around them fits the picture.
#include <optional>

#include "model/muscle/point3.h"

class MuscleEditor;
class Camera;

struct ViewFit {
  Point3 centre;    // the middle of the drawn fibres' bounding box
  double distance;  // from the eye to the centre, mm
  double radius;    // half the box's diagonal, mm
};

// nothing when no fibre drawn has a point. the picture's narrower angle decides.
std::optional<ViewFit> fitMuscle(const MuscleEditor& editor, const Camera& camera);
