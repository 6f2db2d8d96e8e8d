#pragma once
// the encoder counts the virtual arm sends for articulations at a point, computed in
// process: for tests and benchmarks that want a session's samples without the line.
#include <array>
#include <random>
#include <vector>

#include "tools/virtual_arm/arm_geometry.h"

// n poses with the true tip on `point` and the stylus tilted round a cone of halfAngle
// degrees about the way it points when the tip goes there from `start`; each joint's
// count rounded at the arm's resolution after a gaussian noise of noiseCounts. empty when
// a pose is out of reach
std::vector<std::array<int, kJoints>> articulationCounts(const ArmGeometry& g, Point3 point,
                                                         double halfAngleDegrees, int n,
                                                         double noiseCounts, std::mt19937& random,
                                                         const double start[kJoints]);
