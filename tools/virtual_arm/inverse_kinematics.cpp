#include "tools/virtual_arm/inverse_kinematics.h"

#include <cmath>

#include "model/units.h"

namespace {
constexpr int kSolved = 5;      // joints that move the tip
constexpr double kGoal = 1e-4;  // mm; stop refining below this
constexpr int kIterations = 200;

double distance(Point3 a, Point3 b) { return length(a - b); }

// damped least squares from q towards target; returns the remaining distance
double refine(const ArmGeometry& g, Point3 target, double q[kJoints]) {
  double lambda = 1.0;  // mm: damping, shrinks while steps succeed
  double err = distance(forwardTip(g, q), target);
  for (int it = 0; it < kIterations && err > kGoal; ++it) {
    const Point3 tip = forwardTip(g, q);
    const Point3 e = target - tip;
    Point3 col[kSolved];  // numeric jacobian, one column per solved joint
    for (int j = 0; j < kSolved; ++j) {
      double moved[kJoints];
      for (int k = 0; k < kJoints; ++k) moved[k] = q[k];
      moved[j] += 1e-6;
      col[j] = (forwardTip(g, moved) - tip) * 1e6;
    }
    // (J J^T + lambda^2 I) y = e, then dq = J^T y
    double m[3][3] = {};
    for (int j = 0; j < kSolved; ++j) {
      const double c[3] = {col[j].x, col[j].y, col[j].z};
      for (int r = 0; r < 3; ++r)
        for (int s = 0; s < 3; ++s) m[r][s] += c[r] * c[s];
    }
    for (int r = 0; r < 3; ++r) m[r][r] += lambda * lambda;
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (!(std::fabs(det) > 1e-30)) break;
    const double b[3] = {e.x, e.y, e.z};
    double y[3];
    for (int r = 0; r < 3; ++r) {  // cramer's rule: the matrix is small and well damped
      double mr[3][3];
      for (int a = 0; a < 3; ++a)
        for (int c = 0; c < 3; ++c) mr[a][c] = (c == r) ? b[a] : m[a][c];
      y[r] = (mr[0][0] * (mr[1][1] * mr[2][2] - mr[1][2] * mr[2][1]) -
              mr[0][1] * (mr[1][0] * mr[2][2] - mr[1][2] * mr[2][0]) +
              mr[0][2] * (mr[1][0] * mr[2][1] - mr[1][1] * mr[2][0])) /
             det;
    }
    double trial[kJoints];
    for (int k = 0; k < kJoints; ++k) trial[k] = q[k];
    for (int j = 0; j < kSolved; ++j)
      trial[j] += col[j].x * y[0] + col[j].y * y[1] + col[j].z * y[2];
    const double trialErr = distance(forwardTip(g, trial), target);
    if (trialErr < err) {
      for (int k = 0; k < kJoints; ++k) q[k] = trial[k];
      err = trialErr;
      lambda = std::fmax(lambda * 0.5, 1e-3);
    } else {
      lambda *= 4;
      if (lambda > 1e6) break;
    }
  }
  return err;
}

double wrap(double a) { return std::remainder(a, 2 * kPi); }
}  // namespace

bool solveTipPosition(const ArmGeometry& g, Point3 target, const double start[kJoints],
                      double out[kJoints]) {
  // the current pose first; then poses facing the target with the elbow up or down
  const double facing = std::atan2(target.y, target.x);
  const double seeds[][kSolved] = {{start[0], start[1], start[2], start[3], start[4]},
                                   {facing, -0.8, 1.6, 0, 0.8},
                                   {facing, -1.5, 0.8, 0, 0.5},
                                   {facing, 0.3, -1.6, 0, -0.8},
                                   {facing + kPi, -2.4, -1.6, 0, 0.8},
                                   {facing, -0.8, 1.6, kPi, -0.8}};
  for (const auto& seed : seeds) {
    double q[kJoints];
    for (int k = 0; k < kSolved; ++k) q[k] = seed[k];
    q[5] = start[5];
    if (refine(g, target, q) <= kTipTolerance / 10) {
      for (int k = 0; k < kJoints; ++k) out[k] = wrap(q[k]);
      return true;
    }
  }
  return false;
}
