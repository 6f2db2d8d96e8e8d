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

namespace {
// the bit flips, joint by joint, that would make a reading of this pose: a still stylus's
// tremor costs none, one damaged byte one flip (a noisy line flips single bits, with
// nothing to tell which), anything else more
int flipsToRead(const int (&reading)[kPoseJoints], const int (&pose)[kPoseJoints]) {
  int flips = 0;
  for (int j = 0; j < kPoseJoints; ++j) {
    if (std::abs(reading[j] - pose[j]) <= ButtonFilter::kAgreeCounts) continue;
    const unsigned x = unsigned(reading[j] ^ pose[j]);
    flips += (x & (x - 1)) == 0 ? 1 : 2;
  }
  return flips;
}
}  // namespace

bool ButtonFilter::agreedPose(int (&pose)[kPoseJoints], bool settle) const {
  // each reading seeds a group: the whole poses within kAgreeCounts of it in every joint
  // (a damaged pose, or one from where the stylus was before, is left out whole, so no
  // joint of it can mix into the point), and its median joint by joint. the pose taken is
  // the one that needs the fewest bit flips to explain every reading of the press: two
  // packets damaged the same way agree with each other, yet each of the others then needs
  // a flip more than it does from the true pose
  struct Candidate {
    std::vector<const Reading*> group;
    int pose[kPoseJoints];
    int flips = 0;
  };
  std::vector<Candidate> candidates(poses_.size());
  const Candidate* best = nullptr;
  for (std::size_t i = 0; i < poses_.size(); ++i) {
    Candidate& c = candidates[i];
    for (const Reading& b : poses_)
      if (within(poses_[i].counts, b.counts, kAgreeCounts)) c.group.push_back(&b);
    for (int j = 0; j < kPoseJoints; ++j) {
      std::vector<int> counts;
      for (const Reading* r : c.group) counts.push_back(r->counts[j]);
      c.pose[j] = lowerMedian(counts);
    }
    for (const Reading& r : poses_) c.flips += flipsToRead(r.counts, c.pose);
    if (!best || c.flips < best->flips ||
        (c.flips == best->flips && c.group.size() > best->group.size()))
      best = &c;
  }
  if (!best) return false;
  std::copy(best->pose, best->pose + kPoseJoints, pose);
  // a pose no second reading shows is not taken, nor one another as well confirmed pose
  // explains the readings as well as
  if (best->group.size() < 2) return false;
  for (const Candidate& c : candidates)
    if (c.group.size() >= 2 && c.flips == best->flips && !within(c.pose, pose, kAgreeCounts))
      return false;
  if (best->group.size() >= 3) return true;
  // two poses a few counts apart may be one true and one whose low bit was flipped, or two
  // damaged in different joints: with more samples to come, a third decides, unless the
  // line is clean and the two are the same
  if (!settle) return !noisy() && within(best->group[0]->counts, best->group[1]->counts, 0);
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

void ButtonFilter::reconnected(std::vector<ArmSample>& out) {
  lost(out);
  const bool shownDown = shown_ != 0;
  stable_ = shown_ = 0;
  forgetAnswers();
  if (shownDown) emit(out);  // whoever follows the samples sees the buttons up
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
