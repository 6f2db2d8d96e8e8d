#pragma once
// a layer's frame as the virtual arm needs it: frame coordinates back to model axes.
// written apart from the digitiser's own frame code on purpose, so that a trace checks
// the digitiser's frame maths against a second implementation instead of against itself.
#include "model/muscle/muscle.h"

// q given in the frame of the reference points r (A = r[0] on the first axis, the origin
// O = r[1], C = r[2] in the plane of the first and third axes), as model coordinates.
// points that span no frame leave q as it is.
Point3 layerPointToModel(const ReferencePoints& r, Point3 q);
