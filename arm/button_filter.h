#pragma once
// the buttons and the tip, decided on a line that damages packets. the line has no
// checksum: a damaged packet that still looks whole can show a button that is not down,
// hide one that is, or put the tip anywhere. so nothing is taken from one packet alone:
//  - a pose is taken when a neighbouring packet's agrees with it (every joint within what
//    a hand turns it between two packets); a pose no neighbour confirms is not shown and is
//    counted, and a real jump of the arm shows one packet later;
//  - a button change stands on more than one answer. on a clean line two of the last
//    three answers make it (a damaged answer counts when its buttons byte could be read);
//    once the line has shown damage, the new value must outnumber the old one by two in
//    the last four answers, since two damaged buttons bytes close together then happen
//    often enough to make a press of their own;
//  - the point of a press of the first button is the pose its samples agree on: of the
//    groups of whole poses within kAgreeCounts of each other in every joint, the one whose
//    pose needs the fewest single-bit flips to explain every sample of the press (two
//    samples damaged the same way agree, but the others disagree with them by a flip
//    more), confirmed by three samples (two the same on a clean line), and its median
//    joint by joint, so a damaged sample cannot move it. the samples after a press are
//    held back until that is decided (a few milliseconds). a press whose samples never
//    agree, or agree as well on two poses, is dropped, counted and reported, never stored
//    at a pose nobody confirmed.
#include <deque>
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
  // an answer was dropped as damaged: the line is noisy, button changes need more answers
  void noteDamage() { sinceDamage_ = 0; }
  // a gap in the answers (a time-out): a press waiting for its point takes it when its
  // poses agree, else waits on (within kMaxHeld); the next change needs answers after the
  // gap, more of them than the value that stood before it
  void gap(std::vector<ArmSample>& out);
  // the line was lost and found again: a press waiting for its point takes it when its
  // poses agree, else is dropped
  void lost(std::vector<ArmSample>& out);
  // the line was lost and the module connected afresh (reopened, maybe another arm): as
  // lost, and then no button counts as down, as at the start. the module's last answers
  // before it went (a release) may never have been read, and a button taken as still down
  // would make the next press no press at all. a press held through the whole outage then
  // counts once more
  void reconnected(std::vector<ArmSample>& out);

  // presses of the first button dropped because no two of their samples agreed on a pose
  unsigned long droppedPresses() const { return droppedPresses_; }
  // poses that no neighbour confirmed, so never shown
  unsigned long rejectedPoses() const { return rejectedPoses_; }
  bool noisy() const { return sinceDamage_ < kNoisyAnswers; }

  // the held-back samples a press waits for at most
  static constexpr int kMaxHeld = 10;
  static constexpr int kMostPointSamples = 8;
  // encoder counts two samples of a still stylus may differ by (a hand's tremor); a
  // damaged byte almost always moves a count further
  static constexpr int kAgreeCounts = 3;
  // encoder counts a joint may turn between two packets (2.6 degrees: a fast hand at the
  // slowest line rate); a damaged high byte moves a count by 128 or more
  static constexpr int kMoveCounts = 120;
  // answers after the last damage seen for which the line still counts as noisy
  static constexpr int kNoisyAnswers = 2000;

 private:
  struct Reading {
    int raw = -1;
    bool hasPose = false;
    float tip[3] = {};
    int counts[kPoseJoints] = {};
  };
  void consider(const Reading& r, std::vector<ArmSample>& out);
  bool changeStands(int raw) const;
  void takePose(const Reading& r);
  void decide(std::vector<ArmSample>& out);
  void dropPress(std::vector<ArmSample>& out);
  // the pose the samples agree on (see above); false when none is confirmed, or (unless
  // settle: no more samples will come) when only two do and they differ at all. pose gets
  // the group's median, joint by joint
  bool agreedPose(int (&pose)[kPoseJoints], bool settle = false) const;
  void emit(std::vector<ArmSample>& out);
  void forgetAnswers();

  TipOfPose tipOf_;
  int stable_ = 0;              // the buttons as decided
  int shown_ = 0;               // the buttons samples carry: stable_, but not a dropped press
  std::deque<Reading> window_;  // the answers since the last change, newest last
  long sinceDamage_ = kNoisyAnswers;
  // the last pose taken, and one that differed from it, waiting for a neighbour
  bool hasPose_ = false;
  Reading pose_;
  bool hasCandidate_ = false;
  Reading candidate_;
  // a press whose point is not decided yet: its first poses, what came after
  bool holding_ = false;
  std::vector<Reading> poses_;
  std::vector<ArmSample> held_;
  unsigned long droppedPresses_ = 0;
  unsigned long rejectedPoses_ = 0;
};
