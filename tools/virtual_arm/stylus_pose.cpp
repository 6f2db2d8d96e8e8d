/*
 * Finds joint angles that put the tip on a point with the stylus along a direction, and spreads
 * directions round a cone. solveStylusPose runs a damped least-squares search over the first five
 * joints. poseError gives it a six-value residual, and reached is its stop test. Both measure the
 * pose only through forwardTip and stylusAxis.
 */
#include "tools/virtual_arm/stylus_pose.h"

#include <Eigen/Dense>
#include <cmath>

#include "model/units.h"

namespace {
constexpr int kSolved = 5;            // joints that move the tip or the stylus
constexpr double kLeverMm = 100;      // weighs a direction error like a tip error this far out
constexpr double kTipGoal = 0.01;     // mm
constexpr double kAxisGoal = 1.7e-4;  // rad, 0.01 degree
constexpr int kIterations = 100;

using Error = Eigen::Matrix<double, 6, 1>;

Error poseError(const ArmGeometry& g, Point3 target, Point3 axis, const double q[kJoints]) {
  const Point3 t = target - forwardTip(g, q);
  // The axis difference has no unit, so scaling by 100 makes a 0.001 change of direction weigh
  // like a 0.1 mm tip error.
  const Point3 a = (axis - stylusAxis(g, q)) * kLeverMm;
  Error e;
  e << t.x, t.y, t.z, a.x, a.y, a.z;
  return e;
}

bool reached(const ArmGeometry& g, Point3 target, Point3 axis, const double q[kJoints]) {
  return length(target - forwardTip(g, q)) <= kTipGoal &&
         length(axis - stylusAxis(g, q)) <= kAxisGoal;
}
}  // namespace

Point3 stylusAxis(const ArmGeometry& g, const double angles[kJoints]) {
  // the tip moves along the stylus as the last offset grows
  ArmGeometry longer = g;
  // The difference of two tips that differ only in this offset, by 1 mm, is the tip's motion along
  // the stylus.
  longer.stylusD5 += 1;
  return forwardTip(longer, angles) - forwardTip(g, angles);
}

bool solveStylusPose(const ArmGeometry& g, Point3 target, Point3 axis, const double start[kJoints],
                     double out[kJoints]) {
  axis = axis * (1 / length(axis));
  double q[kJoints];
  for (int k = 0; k < kJoints; ++k) q[k] = start[k];
  // levenberg-marquardt: damping shrinks while steps succeed
  double lambda = 1.0;
  Error e = poseError(g, target, axis, q);
  for (int it = 0; it < kIterations && !reached(g, target, axis, q); ++it) {
    Eigen::Matrix<double, 6, kSolved> j;
    for (int c = 0; c < kSolved; ++c) {
      double moved[kJoints];
      for (int k = 0; k < kJoints; ++k) moved[k] = q[k];
      moved[c] += 1e-6;
      // e minus the nudged error is the change of the forward pose over 1e-6 rad, so each column
      // is its derivative by one joint.
      j.col(c) = (e - poseError(g, target, axis, moved)) * 1e6;
    }
    const Eigen::Matrix<double, kSolved, kSolved> normal =
        j.transpose() * j + lambda * Eigen::Matrix<double, kSolved, kSolved>::Identity();
    const Eigen::Matrix<double, kSolved, 1> step = normal.ldlt().solve(j.transpose() * e);
    double trial[kJoints];
    for (int k = 0; k < kJoints; ++k) trial[k] = q[k] + (k < kSolved ? step[k] : 0);
    const Error trialError = poseError(g, target, axis, trial);
    if (trialError.norm() < e.norm()) {
      for (int k = 0; k < kJoints; ++k) q[k] = trial[k];
      e = trialError;
      lambda = std::fmax(lambda * 0.3, 1e-9);
    } else {
      lambda *= 10;
      if (lambda > 1e8) break;
    }
  }
  if (!reached(g, target, axis, q)) return false;
  // Angles are wrapped into [-pi, pi].
  for (int k = 0; k < kJoints; ++k) out[k] = std::remainder(q[k], 2 * kPi);
  return true;
}

Point3 coneDirection(Point3 axis, double halfAngle, int k, int poses) {
  // The helper is never near-parallel to the axis, so the cross product stays well away from zero
  // before it is normalised.
  const Point3 helper = std::fabs(axis.z) < 0.9 ? Point3{0, 0, 1} : Point3{1, 0, 0};
  Point3 e1 = cross(axis, helper);
  e1 = e1 * (1 / length(e1));
  const Point3 e2 = cross(axis, e1);
  const double phase = 4 * kPi * k / poses;
  // For example, with 8 poses, k = 2 gives phase pi and a tilt of about 0.92 of the half-angle.
  const double tilt = halfAngle * (0.4 + 0.6 * std::fabs(std::sin(phase / 3)));
  return axis * std::cos(tilt) + (e1 * std::cos(phase) + e2 * std::sin(phase)) * std::sin(tilt);
}
