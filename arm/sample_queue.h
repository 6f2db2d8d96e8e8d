#pragma once
// the hand-over of arm samples from the sampling thread to the window's thread: a small
// bounded queue. when the window falls behind, samples that only repeat the buttons of
// the ones around them are merged (the capture rules act on button changes; a repeated
// value only moves the tip), so a slow frame never loses a press.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

struct ArmSample {
  float tip[3];  // arm axes, the session's length unit
  int buttons;   // button bits as the line-fault rules let them through
};

class SampleQueue {
 public:
  explicit SampleQueue(std::size_t capacity = 256) : capacity_(capacity < 3 ? 3 : capacity) {}

  // adds s; when full, merges s into the last entry if that only repeats the buttons of
  // the one before it. false when there is no room and nothing to merge
  bool tryPush(const ArmSample& s);
  // waits up to `ms` milliseconds for room when tryPush fails; false if still full
  bool push(const ArmSample& s, int ms);
  // everything queued, oldest first
  void drainInto(std::vector<ArmSample>& out);
  std::size_t size() const;

 private:
  bool pushLocked(const ArmSample& s);

  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable room_;
  std::deque<ArmSample> items_;
};
