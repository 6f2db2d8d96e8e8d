#include "arm/button_filter.h"

#include <algorithm>
#include <cstdlib>

namespace {
template <typename T>
T medianOfThree(T a, T b, T c) {
  return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

template <typename T>
T lowerMedian(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v[(v.size() - 1) / 2];
}
}  // namespace

bool ButtonFilter::agreedPose(int (&pose)[kPoseJoints]) const {
  bool agreed = true;
  for (int j = 0; j < kPoseJoints; ++j) {
    std::vector<int> best;
    for (const Reading& a : poses_) {
      std::vector<int> group;
      for (const Reading& b : poses_)
        if (std::abs(a.counts[j] - b.counts[j]) <= kAgreeCounts) group.push_back(b.counts[j]);
      if (group.size() > best.size()) best = group;
    }
    if (best.size() < 2) agreed = false;
    pose[j] = lowerMedian(best);
  }
  return agreed;
}

void ButtonFilter::emit(const Reading& r, std::vector<ArmSample>& out) {
  ArmSample s;
  for (int k = 0; k < 3; ++k) s.tip[k] = r.hasPose ? r.tip[k] : lastTip_[k];
  s.buttons = stable_;
  if (holding_)
    held_.push_back(s);
  else
    out.push_back(s);
}

void ButtonFilter::take(int raw, const float (&tip)[3], const int (&counts)[kPoseJoints],
                        std::vector<ArmSample>& out) {
  Reading r;
  r.raw = raw;
  r.hasPose = true;
  for (int k = 0; k < 3; ++k) r.tip[k] = tip[k];
  for (int j = 0; j < kPoseJoints; ++j) r.counts[j] = counts[j];
  consider(r, out);
}

void ButtonFilter::takeButtons(int raw, std::vector<ArmSample>& out) {
  Reading r;
  r.raw = raw;
  consider(r, out);
}

bool ButtonFilter::pointAgreed() const {
  int pose[kPoseJoints];
  return poses_.size() >= 2 && (!tipOf_ || agreedPose(pose));
}

void ButtonFilter::gap(std::vector<ArmSample>& out) {
  // a press whose first poses do not agree yet (one pose, or two apart) waits for the
  // answers after the gap: taking the point now could take a damaged pose
  if (holding_ && pointAgreed()) decide(out);
  for (Reading& r : last_) r = Reading();
}

void ButtonFilter::lost(std::vector<ArmSample>& out) {
  if (holding_) decide(out);
  for (Reading& r : last_) r = Reading();
}

void ButtonFilter::consider(const Reading& r, std::vector<ArmSample>& out) {
  last_[0] = last_[1];
  last_[1] = last_[2];
  last_[2] = r;
  if (holding_ && r.hasPose && int(poses_.size()) < kMostPointSamples) poses_.push_back(r);
  int showing = 0;
  for (const Reading& l : last_) showing += l.raw == r.raw ? 1 : 0;
  const bool stands = r.raw >= 0 && r.raw != stable_ && showing >= 2;
  if (stands && !holding_ && r.raw != 0) {
    // a press: its point comes from its first poses, those of the readings showing it
    holding_ = true;
    pressed_ = r.raw;
    poses_.clear();
    held_.clear();
    for (const Reading& l : last_)
      if (l.raw == r.raw && l.hasPose) poses_.push_back(l);
    stable_ = r.raw;
  } else {
    if (stands) stable_ = r.raw;
    if (r.hasPose || stands) emit(r, out);
  }
  if (r.hasPose)
    for (int k = 0; k < 3; ++k) lastTip_[k] = r.tip[k];
  if (holding_) {
    int pose[kPoseJoints];
    const int n = int(poses_.size());
    // two poses that agree decide at once: a damaged pose almost never agrees with a good
    // one. without the kinematics to compare poses by, three tips and their median
    const bool enough = tipOf_ ? n >= kPointSamples && agreedPose(pose) : n >= kTipSamples;
    if (enough || n >= kMostPointSamples || int(held_.size()) >= kMaxHeld) decide(out);
  }
}

void ButtonFilter::decide(std::vector<ArmSample>& out) {
  holding_ = false;
  ArmSample press;
  press.buttons = pressed_;
  for (int k = 0; k < 3; ++k) press.tip[k] = lastTip_[k];
  if (!poses_.empty()) {
    for (int k = 0; k < 3; ++k) press.tip[k] = poses_[0].tip[k];
    if (tipOf_ && poses_.size() >= 2) {
      // joint by joint: a damaged byte changes one joint of one sample
      int pose[kPoseJoints];
      agreedPose(pose);
      tipOf_(pose, press.tip);
    } else if (poses_.size() >= 3) {
      const Reading &a = poses_[0], &b = poses_[1], &c = poses_[2];
      for (int k = 0; k < 3; ++k) press.tip[k] = medianOfThree(a.tip[k], b.tip[k], c.tip[k]);
    }
  }
  out.push_back(press);
  out.insert(out.end(), held_.begin(), held_.end());
  held_.clear();
  poses_.clear();
}
