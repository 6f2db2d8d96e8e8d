// the hand-over queue and the two-sample rule for buttons
#include "arm/sample_queue.h"

#include <gtest/gtest.h>

#include <vector>

#include "arm/button_filter.h"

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

TEST(ButtonFilter, AChangeStandsOnlyWhenTwoSamplesInARowShowIt) {
  struct Case {
    std::vector<int> raw;
    std::vector<int> stable;
  };
  const Case cases[] = {
      {{0, 1, 1, 1, 0, 0}, {0, 0, 1, 1, 1, 0}},  // a press and its release
      {{0, 1, 0, 0}, {0, 0, 0, 0}},              // one damaged packet makes no press
      {{1, 1, 0, 1, 1}, {0, 1, 1, 1, 1}},        // nor loses one
      {{2, 3, 2, 2}, {0, 0, 0, 2}},              // an odd value between
  };
  for (const Case& c : cases) {
    ButtonFilter f;
    std::vector<int> got;
    for (int b : c.raw) got.push_back(f.take(b));
    EXPECT_EQ(got, c.stable);
  }
  // the two samples must also agree on the tip: a damaged position makes no press, and
  // the press stands at the next sample that agrees
  ButtonFilter still(2.0f);
  const float at[] = {10, 0, 0}, off[] = {10, 17, 0}, near[] = {10.5f, 0.5f, 0};
  EXPECT_EQ(still.take(0, at), 0);
  EXPECT_EQ(still.take(1, at), 0);
  EXPECT_EQ(still.take(1, off), 0);   // the tip jumped: not yet
  EXPECT_EQ(still.take(1, at), 0);    // nor back
  EXPECT_EQ(still.take(1, near), 1);  // two in a row, within the stillness
  EXPECT_EQ(still.take(0, off), 1);
  EXPECT_EQ(still.take(0, near), 1);  // a release too
  EXPECT_EQ(still.take(0, near), 0);
  ButtonFilter held;
  held.take(1), held.take(1);
  held.forgetLast();  // a gap: the press held through it stands, no new press
  EXPECT_EQ(held.take(1), 1);
  EXPECT_EQ(held.take(0), 1);
}
