#include "arm/button_filter.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr int kPointButton = 1;  // the button whose press stores the tip
constexpr int kCleanWindow = 3, kCleanLead = 1;
constexpr int kNoisyWindow = 4, kNoisyLead = 2;

template <typename T>
T lowerMedian(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v[(v.size() - 1) / 2];
}

bool within(const int (&a)[kPoseJoints], const int (&b)[kPoseJoints], int counts) {
  for (int j = 0; j < kPoseJoints; ++j)
    if (std::abs(a[j] - b[j]) > counts) return false;
  return true;
}
}  // namespace

bool ButtonFilter::agreedPose(int (&pose)[kPoseJoints], bool settle) const {
  // the largest group of whole poses within kAgreeCounts of one of them in every joint: a
  // damaged pose, or one from where the stylus was before, is left out whole, so no joint
  // of it can mix into the point
  std::vector<const Reading*> best;
  for (const Reading& a : poses_) {
    std::vector<const Reading*> group;
    for (const Reading& b : poses_)
      if (within(a.counts, b.counts, kAgreeCounts)) group.push_back(&b);
    if (group.size() > best.size()) best = group;
  }
  if (best.empty()) return false;
  for (int j = 0; j < kPoseJoints; ++j) {
    std::vector<int> counts;
    for (const Reading* r : best) counts.push_back(r->counts[j]);
    pose[j] = lowerMedian(counts);
  }
  if (best.size() >= 3) return true;
  if (best.size() < 2) return false;
  // two poses a few counts apart may be one true and one whose low bit was flipped, or two
  // damaged in different joints; and on a noisy line two packets damaged the same way are
  // not rare among a press's (one press in a few hundred at 3 %): with more samples to
  // come, a third decides
  if (!settle) return !noisy() && within(best[0]->counts, best[1]->counts, 0);
  // no more samples: two that agree make the point, unless two others agree as well
  for (const Reading& a : poses_)
    for (const Reading& b : poses_)
      if (&a < &b && std::find(best.begin(), best.end(), &a) == best.end() &&
          std::find(best.begin(), best.end(), &b) == best.end() &&
          within(a.counts, b.counts, kAgreeCounts))
        return false;
  return true;
}

void ButtonFilter::emit(std::vector<ArmSample>& out) {
  ArmSample s;
  for (int k = 0; k < 3; ++k) s.tip[k] = hasPose_ ? pose_.tip[k] : 0.0f;
  s.buttons = holding_ ? stable_ : shown_;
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

void ButtonFilter::gap(std::vector<ArmSample>& out) {
  // a press whose first poses do not agree yet waits for the answers after the gap:
  // taking the point now could take a damaged pose
  int pose[kPoseJoints];
  if (holding_ && agreedPose(pose)) decide(out);
  forgetAnswers();
}

// the answers before a gap are no neighbours of those after it. a change after the gap
// must outweigh the value that stood before it, as if two answers had shown that value:
// an empty window would let two damaged answers right after a gap make a press
void ButtonFilter::forgetAnswers() {
  window_.assign(2, Reading());
  for (Reading& w : window_) w.raw = stable_;
  hasCandidate_ = false;
}

void ButtonFilter::lost(std::vector<ArmSample>& out) {
  int pose[kPoseJoints];
  if (holding_) agreedPose(pose, true) ? decide(out) : dropPress(out);
  forgetAnswers();
}

bool ButtonFilter::changeStands(int raw) const {
  if (raw < 0 || raw == stable_) return false;
  const int size = noisy() ? kNoisyWindow : kCleanWindow;
  const int lead = noisy() ? kNoisyLead : kCleanLead;
  int showing = 0, against = 0, seen = 0;
  for (auto w = window_.rbegin(); w != window_.rend() && seen < size; ++w, ++seen) {
    showing += w->raw == raw ? 1 : 0;
    against += w->raw == stable_ ? 1 : 0;
  }
  return showing >= 2 && showing - against >= lead;
}

// a pose is taken once a neighbour agrees with it: the pose before it (the arm moved as
// a hand moves it) or the one after (the arm really was there)
void ButtonFilter::takePose(const Reading& r) {
  if (hasPose_ && within(pose_.counts, r.counts, kMoveCounts)) {
    if (hasCandidate_) {
      ++rejectedPoses_;  // the pose between was no neighbour's: damage
      noteDamage();
    }
    hasCandidate_ = false;
    pose_ = r;
    return;
  }
  if (hasCandidate_ && within(candidate_.counts, r.counts, kMoveCounts)) {
    hasCandidate_ = false;
    hasPose_ = true;
    pose_ = r;
    return;
  }
  if (hasCandidate_) {
    ++rejectedPoses_;
    noteDamage();
  }
  candidate_ = r;
  hasCandidate_ = true;
}

void ButtonFilter::consider(const Reading& r, std::vector<ArmSample>& out) {
  if (sinceDamage_ < kNoisyAnswers) ++sinceDamage_;
  window_.push_back(r);
  if (int(window_.size()) > kNoisyWindow) window_.pop_front();
  if (r.hasPose) takePose(r);
  if (holding_ && r.hasPose && int(poses_.size()) < kMostPointSamples) poses_.push_back(r);
  int pose[kPoseJoints];
  const bool stands = changeStands(r.raw);
  if (stands && holding_) agreedPose(pose, true) ? decide(out) : dropPress(out);
  if (stands) {
    stable_ = r.raw;
    if (stable_ == kPointButton) {
      // a press: its point comes from its poses, first those of the answers showing it
      holding_ = true;
      poses_.clear();
      held_.clear();
      for (const Reading& w : window_)
        if (w.raw == r.raw && w.hasPose) poses_.push_back(w);
    } else {
      shown_ = stable_;
    }
    window_.clear();
  }
  if (!holding_ || !stands) {
    if (r.hasPose || stands) emit(out);
  }
  if (!holding_) return;
  const int n = int(poses_.size());
  const bool last = n >= kMostPointSamples || int(held_.size()) >= kMaxHeld;
  if (n >= 2 && agreedPose(pose, last))
    decide(out);
  else if (last)
    dropPress(out);
}

void ButtonFilter::decide(std::vector<ArmSample>& out) {
  holding_ = false;
  shown_ = kPointButton;
  int pose[kPoseJoints];
  agreedPose(pose, true);
  ArmSample press;
  press.buttons = kPointButton;
  for (int k = 0; k < 3; ++k) press.tip[k] = poses_[0].tip[k];
  if (tipOf_) {
    tipOf_(pose, press.tip);
  } else {
    // without the kinematics: the tip of a sample whose pose is the agreed one
    for (const Reading& p : poses_)
      if (within(p.counts, pose, kAgreeCounts)) {
        for (int k = 0; k < 3; ++k) press.tip[k] = p.tip[k];
        break;
      }
  }
  out.push_back(press);
  out.insert(out.end(), held_.begin(), held_.end());
  held_.clear();
  poses_.clear();
}

// no two samples of the press agree on where the tip was: the press stores nothing, and
// the samples after it show the buttons as they were until the next change
void ButtonFilter::dropPress(std::vector<ArmSample>& out) {
  holding_ = false;
  ++droppedPresses_;
  for (ArmSample& s : held_) s.buttons = shown_;
  out.insert(out.end(), held_.begin(), held_.end());
  held_.clear();
  poses_.clear();
}
