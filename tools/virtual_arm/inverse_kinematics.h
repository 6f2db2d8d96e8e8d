#pragma once
// position-only inverse kinematics for the virtual arm: joints 1 to 5 place the tip,
// joint 6 (the stylus roll) cannot move it and keeps its angle.
#include "tools/virtual_arm/arm_geometry.h"

constexpr double kTipTolerance = 0.05;  // mm

// joint angles (radians) that put the tip within kTipTolerance of target, starting the
// search from `start` so the arm moves as little as it can. false, with `out` untouched,
// when the point is out of reach.
bool solveTipPosition(const ArmGeometry& g, Point3 target, const double start[kJoints],
                      double out[kJoints]);
