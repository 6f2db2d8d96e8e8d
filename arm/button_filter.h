#pragma once
// the buttons and the point of a press, decided on a line that damages packets. a damaged
// packet that still looks like data can show a button that is not down, hide one that is,
// or put the tip anywhere; so
//  - a button change stands once it shows in two of the last three answers (a damaged
//    answer counts when its buttons byte could still be read), so one damaged sample
//    neither makes nor loses a press;
//  - the tip a press is taken at is the pose of its first samples, joint by joint the
//    median of those that agree (within kAgreeCounts): the two that make the press when
//    they agree, so the point comes with the sample that makes it, or up to five when some
//    joint's do not, so a damaged sample among them cannot move the point. the samples
//    after a press are held back until that is decided (a few milliseconds).
#include <functional>
#include <vector>

#include "arm/sample_queue.h"

constexpr int kPoseJoints = 6;

class ButtonFilter {
 public:
  // the tip for a pose, in the session's length unit
  using TipOfPose = std::function<void(const int (&counts)[kPoseJoints], float (&tip)[3])>;

  explicit ButtonFilter(TipOfPose tipOf = nullptr) : tipOf_(std::move(tipOf)) {}

  // the next good sample: its raw button bits, tip and encoder counts. what is decided
  // by now is appended to out, in order
  void take(int raw, const float (&tip)[3], const int (&counts)[kPoseJoints],
            std::vector<ArmSample>& out);
  // a damaged answer whose buttons byte could still be read
  void takeButtons(int raw, std::vector<ArmSample>& out);
  // a gap in the answers (a time-out): a press waiting for its point takes it when its
  // poses agree, else waits on (within kMaxHeld); the next change again needs answers after
  // the gap
  void gap(std::vector<ArmSample>& out);
  // the line was lost and found again: a press waiting for its point takes what it has
  void lost(std::vector<ArmSample>& out);

  // the held-back samples a press waits for at most (when the answers after it are all
  // damaged, the point is taken from what there is)
  static constexpr int kMaxHeld = 10;
  static constexpr int kPointSamples = 2;
  static constexpr int kTipSamples = 3;  // with no kinematics: the median of three tips
  static constexpr int kMostPointSamples = 5;
  // encoder counts two samples of a still stylus may differ by (a hand's tremor); a
  // damaged byte almost always moves a count further
  static constexpr int kAgreeCounts = 3;

 private:
  struct Reading {
    int raw = -1;
    bool hasPose = false;
    float tip[3] = {};
    int counts[kPoseJoints] = {};
  };
  void consider(const Reading& r, std::vector<ArmSample>& out);
  void decide(std::vector<ArmSample>& out);
  // joint by joint, the largest group of poses that agree; false when some joint has no
  // two that do. pose gets the groups' medians
  bool agreedPose(int (&pose)[kPoseJoints]) const;
  bool pointAgreed() const;
  void emit(const Reading& r, std::vector<ArmSample>& out);

  TipOfPose tipOf_;
  int stable_ = 0;
  Reading last_[3];  // the last three answers read, newest last
  float lastTip_[3] = {};
  // a press whose point is not decided yet: its value, its first poses, what came after
  bool holding_ = false;
  int pressed_ = 0;
  std::vector<Reading> poses_;
  std::vector<ArmSample> held_;
};
