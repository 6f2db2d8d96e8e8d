#pragma once
// a button change counts only once two consecutive samples agree on it, so a single
// damaged packet neither makes nor loses a press (a hand's press lasts many samples).
class ButtonFilter {
 public:
  // the raw button bits of the next good sample; returns the bits that stand
  int take(int raw) {
    if (raw != stable_ && raw == lastRaw_) stable_ = raw;
    lastRaw_ = raw;
    return stable_;
  }
  int stable() const { return stable_; }
  // after a gap in the samples: the next change again needs two samples in a row
  void forgetLast() { lastRaw_ = -1; }
  // a fresh connection: nothing is known of the buttons but that none counts as down
  void reset() { stable_ = 0, lastRaw_ = -1; }

 private:
  int stable_ = 0;
  int lastRaw_ = -1;
};
