#pragma once
// a button change counts only once two consecutive samples agree on it, so a single
// damaged packet neither makes nor loses a press (a hand's press lasts many samples).
// the two must also agree on where the tip is: a hand holds the stylus still to press,
// and the line carries no checksum, so a packet whose position bytes were damaged (a
// flipped bit that still looks like data) would otherwise put the point somewhere else.
#include <cmath>

class ButtonFilter {
 public:
  // stillness: how far the tip may move between the two samples (the session's length unit)
  explicit ButtonFilter(float stillness = INFINITY) : stillness_(stillness) {}

  // the raw button bits of the next good sample (and its tip, when given); returns the
  // bits that stand
  int take(int raw, const float* tip = nullptr) {
    bool still = true;
    if (tip) {
      const float dx = tip[0] - lastTip_[0], dy = tip[1] - lastTip_[1], dz = tip[2] - lastTip_[2];
      still = dx * dx + dy * dy + dz * dz <= stillness_ * stillness_;
      for (int k = 0; k < 3; ++k) lastTip_[k] = tip[k];
    }
    if (raw != stable_ && raw == lastRaw_ && still) stable_ = raw;
    lastRaw_ = raw;
    return stable_;
  }
  // after a gap in the samples: the next change again needs two samples in a row
  void forgetLast() { lastRaw_ = -1; }

 private:
  float stillness_;
  int stable_ = 0;
  int lastRaw_ = -1;
  float lastTip_[3] = {};
};
