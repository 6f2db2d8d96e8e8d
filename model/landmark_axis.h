#pragma once
// the line of action the operator touched on the specimen (landmarks origin and insertion)
// in the space the figures are computed in: the arm's as the stylus read it, or, as stored,
// the one frame every layer shares. layers in different frames have no one stored space
// for it.
#include "model/fibre_measures.h"
#include "model/muscle/muscle.h"
#include "model/point_space.h"

enum class StoredAxis {
  none,        // no origin and insertion, or the two in one place
  found,       // line holds them, in the space asked for
  otherFrames  // stored space, but the layers sit in different frames
};

StoredAxis storedLineOfAction(const Muscle& muscle, PointSpace space, LineOfAction& line);
