// the pivoting sweep: the true tip stays on a point while the stylus swings through a
// cone of directions, button 1 held from before the first pose until after the last.
#include <cmath>
#include <cstdio>
#include <vector>

#include "model/units.h"
#include "tools/virtual_arm/inverse_kinematics.h"
#include "tools/virtual_arm/stylus_pose.h"
#include "tools/virtual_arm/virtual_arm.h"

namespace {
constexpr int kPacketsPerPose = 2;  // each pose is in at least one packet built after it

}  // namespace

bool VirtualArm::planPivot(const ControlCommand& c, std::string& error) {
  const Point3 pivot{c.values[0], c.values[1], c.values[2]};
  const double halfAngle = c.values[3] * kPi / 180;
  const Point3 slip{c.values[4], 0, 0};
  const int poses = int(c.count);

  // the cone's axis is the stylus as it is when the tip goes to the point the shortest way
  double q[kJoints];
  if (!solveTipPosition(geometry_, pivot, joints_, q)) {
    error = "out of reach";
    return false;
  }
  const Point3 axis = stylusAxis(geometry_, q);
  // every pose is solved before anything moves, so a refused sweep changes nothing
  std::vector<Step> planned;
  for (int k = 0; k < poses; ++k) {
    const Point3 target = k >= poses / 2 ? pivot + slip : pivot;
    if (!solveStylusPose(geometry_, target, coneDirection(axis, halfAngle, k, poses), q, q)) {
      char why[96];
      std::snprintf(why, sizeof why, "pose %d of %d of the sweep is out of reach", k + 1, poses);
      error = why;
      return false;
    }
    Step pose(Step::setPose);
    for (int j = 0; j < kJoints; ++j) pose.joints[j] = q[j];
    planned.push_back(pose);
  }

  // pressed like a click's press: shown in packets the host has answered, so it cannot
  // miss it. the release only waits for a packet: a host that ends its sweep on the
  // first packet showing it asks for no more
  Step press(Step::setButton);
  press.mask = 1;
  press.down = true;
  Step pressShown(Step::awaitShown);
  pressShown.mask = 1;
  pressShown.down = true;
  Step wait(Step::awaitPackets);
  wait.target = kPacketsPerPose;
  steps_.push_back(planned.front());
  steps_.push_back(press);
  steps_.push_back(pressShown);
  for (const Step& pose : planned) {
    steps_.push_back(pose);
    steps_.push_back(wait);
  }
  Step release = press;
  release.down = false;
  steps_.push_back(release);
  wait.target = 1;
  steps_.push_back(wait);
  Step done(Step::report);
  char text[128];
  std::snprintf(text, sizeof text, "ok pivoted %d poses about %.3f %.3f %.3f", poses, pivot.x,
                pivot.y, pivot.z);
  done.text = text;
  steps_.push_back(done);
  return true;
}

bool VirtualArm::planArticulations(const ControlCommand& c, std::string& error) {
  const Point3 point{c.values[0], c.values[1], c.values[2]};
  const int poses = int(c.count);
  double q[kJoints];
  if (!solveTipPosition(geometry_, point, joints_, q)) {
    error = "out of reach";
    return false;
  }
  const Point3 axis = stylusAxis(geometry_, q);
  std::vector<Step> planned;
  for (int k = 0; k < poses; ++k) {
    const Point3 direction = coneDirection(axis, c.values[3] * kPi / 180, k, poses);
    if (!solveStylusPose(geometry_, point, direction, q, q)) {
      char why[96];
      std::snprintf(why, sizeof why, "articulation %d of %d is out of reach", k + 1, poses);
      error = why;
      return false;
    }
    Step pose(Step::setPose);
    for (int j = 0; j < kJoints; ++j) pose.joints[j] = q[j];
    planned.push_back(pose);
  }
  for (const Step& pose : planned) {
    steps_.push_back(pose);
    planClick(1);
  }
  char text[128];
  std::snprintf(text, sizeof text, "ok articulated %d poses at %.3f %.3f %.3f", poses, point.x,
                point.y, point.z);
  planReport(text);
  return true;
}
