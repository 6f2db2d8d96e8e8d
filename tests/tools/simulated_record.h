#pragma once
// arm records simulated on the virtual arm's kinematics, in process: cone sockets through
// the reach touched in several articulations, and two sockets a known distance apart.
#include <cstring>
#include <random>

#include "arm/arm_record.h"
#include "tools/virtual_arm/articulations.h"

struct SimulatedPlan {
  std::vector<Point3> cones = {
      {300, 0, 100}, {200, 250, 0}, {350, -200, 200}, {150, -250, -50}, {420, 100, 250}};
  // two more sockets, a known distance apart (each pair adds two places and a length)
  std::vector<std::pair<Point3, Point3>> lengths = {{{250, -150, 50}, {250, 150, 50}},
                                                    {{150, 50, 250}, {380, 50, 30}}};
  int articulations = 16;
  double halfAngle = 30;
  double noiseCounts = 0;
};

inline ArmRecord simulatedRecord(const ArmGeometry& g, const SimulatedPlan& plan,
                                 unsigned seed = 7) {
  ArmRecord r;
  r.parameterBlock = parameterBlock(reportedGeometry(g));
  for (int& m : r.maxCount) m = g.countsPerTurn - 1;
  std::mt19937 random(seed);
  const double start[kJoints] = {0, -0.8, 1.6, 0, 0.8, 0};
  auto place = [&](Point3 p) {
    RecordedPlace rp;
    for (const auto& c : articulationCounts(g, p, plan.halfAngle, plan.articulations,
                                            plan.noiseCounts, random, start))
      rp.samples.push_back({c[0], c[1], c[2], c[3], c[4], c[5]});
    r.places.push_back(rp);
  };
  for (Point3 p : plan.cones) place(p);
  for (const auto& [a, b] : plan.lengths) {
    place(a);
    place(b);
    const int n = int(r.places.size());
    r.lengths.push_back({n - 2, n - 1, length(b - a)});
  }
  return r;
}
