#pragma once
// the two coordinate systems a stored point can be given in: as stored (each layer's points
// in that layer's reference frame, so layers touched on the same landmarks share one
// system) or mapped back through the layer's frame into the axes the arm measured it in
// (the digitiser's model axes, y up, in which the reference points themselves are kept).
#include "model/muscle.h"
#include "model/reference_frame.h"

enum class PointSpace { stored, arm };

inline Point3 pointInSpace(PointSpace space, const ReferencePoints& frame, Point3 stored) {
  return space == PointSpace::arm ? frameToModel(frame, stored) : stored;
}
