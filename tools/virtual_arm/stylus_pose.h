#pragma once
// full stylus poses for the virtual arm: the tip on a point and the stylus along a
// direction, for the pivoting sweep. joints 1 to 5 do it; joint 6 (the stylus roll)
// moves neither and keeps its angle.
#include "tools/virtual_arm/arm_geometry.h"

// the direction the true stylus points, from the wrist to the tip (unit length)
Point3 stylusAxis(const ArmGeometry& g, const double angles[kJoints]);

// joint angles that put the true tip within 0.01 mm of target with the stylus along
// axis (within 0.01 degrees), searched from `start`; false, `out` untouched, when no
// pose near the start does it
bool solveStylusPose(const ArmGeometry& g, Point3 target, Point3 axis, const double start[kJoints],
                     double out[kJoints]);

// the k-th of `poses` stylus directions round a cone about axis: two turns round it,
// tilting between 40 % and all of the half-angle (radians), so the stylus turns about
// every axis across the cone's
Point3 coneDirection(Point3 axis, double halfAngle, int k, int poses);
