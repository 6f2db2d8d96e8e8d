#include "arm/sample_queue.h"

#include <chrono>

bool SampleQueue::pushLocked(const ArmSample& s) {
  if (items_.size() < capacity_) {
    items_.push_back(s);
    return true;
  }
  // a run of equal buttons needs only its first sample (where a press acts, with its
  // tip) and its last (where the tip now is); the ones between can go
  const std::size_t n = items_.size();
  if (items_[n - 1].buttons == s.buttons && items_[n - 2].buttons == s.buttons) {
    items_[n - 1] = s;
    return true;
  }
  return false;
}

bool SampleQueue::tryPush(const ArmSample& s) {
  std::lock_guard<std::mutex> lock(mutex_);
  return pushLocked(s);
}

bool SampleQueue::push(const ArmSample& s, int ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (pushLocked(s)) return true;
  room_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return items_.size() < capacity_; });
  return pushLocked(s);
}

void SampleQueue::drainInto(std::vector<ArmSample>& out) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    out.insert(out.end(), items_.begin(), items_.end());
    items_.clear();
  }
  room_.notify_all();
}

std::size_t SampleQueue::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return items_.size();
}
