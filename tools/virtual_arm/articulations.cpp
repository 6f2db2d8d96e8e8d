/*
 * Produces noisy encoder counts for n articulations at one point. The tip position is solved first
 * from start to fix the stylus axis; then each pose is solved for a direction on the cone about
 * that axis and each joint is rounded to a count after gaussian noise. Any failed solve empties
 * the result.
 */
#include "tools/virtual_arm/articulations.h"

#include <cmath>

#include "model/units.h"
#include "tools/virtual_arm/inverse_kinematics.h"
#include "tools/virtual_arm/stylus_pose.h"

std::vector<std::array<int, kJoints>> articulationCounts(const ArmGeometry& g, Point3 point,
                                                         double halfAngleDegrees, int n,
                                                         double noiseCounts, std::mt19937& random,
                                                         const double start[kJoints]) {
  std::vector<std::array<int, kJoints>> out;
  double q[kJoints];
  if (!solveTipPosition(g, point, start, q)) return out;
  const Point3 axis = stylusAxis(g, q);
  // With no noise asked for the spread is set to 1 only to build the distribution; it is never
  // drawn from.
  std::normal_distribution<double> noise(0, noiseCounts > 0 ? noiseCounts : 1);
  for (int k = 0; k < n; ++k) {
    // q is both the seed and the result, so each pose starts from the joints of the one before.
    if (!solveStylusPose(g, point, coneDirection(axis, halfAngleDegrees * kPi / 180, k, n), q, q))
      return {};
    std::array<int, kJoints> counts;
    for (int j = 0; j < kJoints; ++j) {
      // The noise is drawn in counts and turned into radians at this arm's resolution before
      // rounding.
      const double extra = noiseCounts > 0 ? noise(random) * 2 * kPi / g.countsPerTurn : 0;
      counts[std::size_t(j)] = angleToCount(q[j] + extra, g.countsPerTurn);
    }
    out.push_back(counts);
  }
  return out;
}
