// a recorded stream of arm samples gives the same muscle whether the window takes them
// one per frame or many at once through the bounded hand-over (a slow frame)
#include <gtest/gtest.h>

#include <vector>

#include "arm/sample_queue.h"
#include "model/capture/capture.h"

namespace {

// a hand at work: moves between presses of button 1 (each held a few samples), a fibre
// finished with button 2, both buttons at once, and long still stretches
std::vector<ArmSample> recordedStream() {
  std::vector<ArmSample> v;
  float x = 0;
  const auto hold = [&](int buttons, int samples) {
    for (int i = 0; i < samples; ++i, x += 0.25f) v.push_back({{x, x / 2, 10 - x}, buttons});
  };
  for (int fibre = 0; fibre < 3; ++fibre) {
    for (int point = 0; point < 5; ++point) {
      hold(0, 40 + 7 * point);
      hold(1, 3 + point);
    }
    hold(0, 25);
    hold(3, 4);
    hold(1, 2);
    hold(0, 60);
    hold(2, 5);
  }
  hold(0, 300);
  return v;
}

std::vector<Head> capture(const std::vector<ArmSample>& stream, std::size_t capacity) {
  MuscleEditor editor;
  editor.addHead();
  Capture stylus;
  const auto apply = [&](const std::vector<ArmSample>& samples) {
    for (const ArmSample& s : samples)
      stylus.applySample(SampleTip::fresh, s.tip, s.buttons, editor);
  };
  if (capacity == 0) {
    apply(stream);  // one per frame
    return editor.muscle().heads;
  }
  SampleQueue queue(capacity);
  std::vector<ArmSample> taken;
  for (const ArmSample& s : stream) {
    if (queue.tryPush(s)) continue;
    // the frame ends only when the queue cannot take the sample at all
    taken.clear();
    queue.drainInto(taken);
    apply(taken);
    EXPECT_TRUE(queue.tryPush(s));
  }
  taken.clear();
  queue.drainInto(taken);
  apply(taken);
  return editor.muscle().heads;
}
}  // namespace

TEST(SampleStream, ManySamplesBetweenTwoFramesGiveTheSamePoints) {
  const std::vector<ArmSample> stream = recordedStream();
  const std::vector<Head> perFrame = capture(stream, 0);
  ASSERT_EQ(perFrame.size(), 1u);
  const std::vector<Fibre>& want = perFrame[0].layers[0].fibres;
  ASSERT_EQ(want.size(), 4u);     // three finished fibres and the open one
  EXPECT_EQ(want[0].size(), 6u);  // five presses and the one after both buttons
  for (std::size_t capacity : {3u, 8u, 64u, 4096u}) {
    const std::vector<Head> batched = capture(stream, capacity);
    ASSERT_EQ(batched.size(), 1u);
    const std::vector<Fibre>& got = batched[0].layers[0].fibres;
    ASSERT_EQ(got.size(), want.size()) << capacity;
    for (std::size_t f = 0; f < want.size(); ++f) {
      ASSERT_EQ(got[f].size(), want[f].size()) << capacity;
      for (std::size_t p = 0; p < want[f].size(); ++p) {
        const Point3 a = want[f][p], b = got[f][p];
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << capacity << " " << f << " " << p;
      }
    }
  }
}
