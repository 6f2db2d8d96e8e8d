#pragma once
// the two coordinate systems a stored point can be given in: as stored (each layer's points
// in that layer's reference frame, so layers touched on the same landmarks share one
// system) or mapped back through the layer's frame to where the arm measured it, in the
// arm's own axes (x forward, z up along the base column): the axes the arm's readout
// shows, so a point read off the stylus can be typed back in.
#include "model/muscle/muscle.h"
#include "model/reference_frame.h"

enum class PointSpace { stored, arm };

// the digitiser's model axes (y up; the reference points are kept in them) are (x, z, -y)
// of the arm's
// (0 - z: a zero stays a zero, not a minus zero, in every file written)
inline Point3 modelToArmAxes(Point3 m) { return {m.x, 0.0 - m.z, m.y}; }

inline Point3 pointInSpace(PointSpace space, const ReferencePoints& frame, Point3 stored) {
  return space == PointSpace::arm ? modelToArmAxes(frameToModel(frame, stored)) : stored;
}

// whether two layers' points can be measured together in a space: in the stored space only
// when they share a frame or its landmarks; in the arm's always, though there two layers
// framed on the same landmarks elsewhere are told apart (`moved`): the specimen may have
// been moved between them
inline bool framesAgree(PointSpace space, const ReferencePoints& a, const ReferencePoints& b) {
  return space == PointSpace::arm || frameRelation(a, b) != FrameRelation::other;
}
