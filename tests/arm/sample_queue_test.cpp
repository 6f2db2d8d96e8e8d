// the hand-over queue
#include "arm/sample_queue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
ArmSample sample(float x, int buttons) { return ArmSample{{x, 0, 0}, buttons}; }

std::vector<float> xs(const std::vector<ArmSample>& v) {
  std::vector<float> out;
  for (const ArmSample& s : v) out.push_back(s.tip[0]);
  return out;
}
}  // namespace

TEST(SampleQueue, AFullQueueMergesOnlyTheMiddleOfARun) {
  SampleQueue q(4);
  // buttons 0 0 1 1, then more 1s: only the last entry (not the run's first) is replaced
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(q.tryPush(sample(float(i), i < 2 ? 0 : 1)));
  EXPECT_TRUE(q.tryPush(sample(4, 1)));
  EXPECT_TRUE(q.tryPush(sample(5, 1)));
  // a change of buttons finds no room: the caller must wait, nothing is lost
  EXPECT_FALSE(q.tryPush(sample(6, 0)));
  std::vector<ArmSample> out;
  q.drainInto(out);
  EXPECT_EQ(xs(out), (std::vector<float>{0, 1, 2, 5}));
  EXPECT_TRUE(q.tryPush(sample(6, 0)));
  EXPECT_EQ(q.size(), 1u);
}

TEST(SampleQueue, AFullQueueKeepsTheFirstSampleOfARun) {
  SampleQueue q(3);
  ASSERT_TRUE(q.tryPush(sample(0, 0)));
  ASSERT_TRUE(q.tryPush(sample(1, 0)));
  ASSERT_TRUE(q.tryPush(sample(2, 1)));  // a press: its tip is the point
  EXPECT_FALSE(q.tryPush(sample(3, 1)));
  EXPECT_FALSE(q.push(sample(3, 1), 1));  // waits a moment for room, in vain
}
