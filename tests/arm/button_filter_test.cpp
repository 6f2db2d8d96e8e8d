// the buttons and a press's point decided on several answers, so that one damaged answer
// neither makes, loses nor moves a press
#include "arm/button_filter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// a reading: the raw buttons, and where the tip was (x; y and z 0), or no pose at all for
// a damaged answer whose buttons byte could still be read
struct Reading {
  int raw;
  float x;
  bool pose = true;
};

// a filter whose pose is the tip: x in the first count
ButtonFilter tipIsPose() {
  return ButtonFilter([](const int(&counts)[kPoseJoints], float(&tip)[3]) {
    tip[0] = float(counts[0]);
    tip[1] = tip[2] = 0;
  });
}

// one good answer: the raw buttons and the tip at x
void take(ButtonFilter& f, int raw, int x, std::vector<ArmSample>& out) {
  const float tip[3] = {float(x), 0, 0};
  const int counts[kPoseJoints] = {x, 0, 0, 0, 0, 0};
  f.take(raw, tip, counts, out);
}

std::vector<ArmSample> run(const std::vector<Reading>& readings) {
  ButtonFilter f = tipIsPose();
  std::vector<ArmSample> out;
  for (const Reading& r : readings) {
    if (!r.pose) {
      f.takeButtons(r.raw, out);
      continue;
    }
    const float tip[3] = {r.x, 0, 0};
    const int counts[kPoseJoints] = {int(r.x), 0, 0, 0, 0, 0};
    f.take(r.raw, tip, counts, out);
  }
  f.gap(out);
  return out;
}

std::vector<int> buttons(const std::vector<ArmSample>& v) {
  std::vector<int> b;
  for (const ArmSample& s : v) b.push_back(s.buttons);
  return b;
}
}  // namespace

TEST(ButtonFilter, AChangeStandsWhenTwoOfTheLastThreeAnswersShowIt) {
  const struct {
    const char* what;
    std::vector<int> raw;
    std::vector<int> stable;
  } cases[] = {
      {"a press and its release", {0, 1, 1, 1, 0, 0}, {0, 0, 1, 1, 1, 0}},
      {"one damaged answer makes no press", {0, 1, 0, 0}, {0, 0, 0, 0}},
      {"nor loses one", {1, 1, 0, 1, 1}, {0, 1, 1, 1, 1}},
      {"nor ends one early", {1, 1, 1, 0, 1, 1, 0, 0}, {0, 1, 1, 1, 1, 1, 1, 0}},
      {"a press shown twice around a damaged answer", {0, 1, 2, 1, 0, 0}, {0, 0, 0, 1, 1, 0}},
      {"an odd value between", {2, 3, 2, 2}, {0, 0, 2, 2}},
  };
  for (const auto& c : cases) {
    std::vector<Reading> readings;
    for (int r : c.raw) readings.push_back({r, 5});
    EXPECT_EQ(buttons(run(readings)), c.stable) << c.what;
  }
}

TEST(ButtonFilter, ADamagedAnswersButtonsStillCount) {
  // a press in two answers, one of them damaged everywhere but its buttons byte
  const std::vector<ArmSample> out = run({{0, 5}, {1, 0, false}, {1, 5}, {0, 5}, {0, 5}});
  EXPECT_EQ(buttons(out), (std::vector<int>{0, 1, 1, 0}));
}

// the point of a press is the pose its first samples agree on: a damaged one among them
// (anywhere, however far) does not move it, and the samples after the press wait for it
TEST(ButtonFilter, OneDamagedPoseDoesNotMoveThePoint) {
  const struct {
    const char* what;
    std::vector<Reading> readings;
    float point;
  } cases[] = {
      {"clean", {{0, 1}, {1, 10}, {1, 10}, {1, 10}, {0, 10}}, 10},
      {"the first damaged", {{0, 1}, {1, 900}, {1, 10}, {1, 11}, {1, 11}}, 10},
      {"the second damaged", {{0, 1}, {1, 10}, {1, -900}, {1, 10}, {1, 10}}, 10},
      {"the third damaged", {{0, 1}, {1, 10}, {1, 12}, {1, 300}, {1, 12}}, 10},
      {"two of the first three damaged",
       {{0, 1}, {1, 10}, {1, 500}, {1, -300}, {1, 11}, {0, 9}},
       10},
      {"a short press: the samples after it", {{0, 1}, {1, 10}, {1, 10}, {0, 4000}, {0, 10}}, 10},
  };
  for (const auto& c : cases) {
    const std::vector<ArmSample> out = run(c.readings);
    ASSERT_EQ(out.size(), c.readings.size()) << c.what;
    int presses = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
      if (out[i].buttons == 1 && (i == 0 || out[i - 1].buttons != 1)) {
        ++presses;
        EXPECT_EQ(out[i].tip[0], c.point) << c.what;
      }
    EXPECT_EQ(presses, 1) << c.what;
    // every other sample keeps its own tip, in order
    EXPECT_EQ(out.back().tip[0], c.readings.back().x) << c.what;
  }
}

TEST(ButtonFilter, AGapDecidesAWaitingPressAndNeedsFreshAnswers) {
  ButtonFilter f;
  std::vector<ArmSample> out;
  const float at[3] = {7, 0, 0};
  const int counts[kPoseJoints] = {};
  f.take(1, at, counts, out);
  f.take(1, at, counts, out);
  EXPECT_EQ(buttons(out), (std::vector<int>{0}));  // the point waits for a third sample
  f.gap(out);
  ASSERT_EQ(buttons(out), (std::vector<int>{0, 1}));
  EXPECT_EQ(out[1].tip[0], 7);
  // after the gap one answer showing a release is not enough, two are
  out.clear();
  f.take(0, at, counts, out);
  EXPECT_EQ(buttons(out), (std::vector<int>{1}));
  f.take(0, at, counts, out);
  EXPECT_EQ(buttons(out), (std::vector<int>{1, 0}));
}

// a time-out while the first poses disagree: the point waits for the answers after it
// rather than taking a damaged pose; a lost line takes what there is
TEST(ButtonFilter, AGapWaitsForPosesThatAgree) {
  ButtonFilter f = tipIsPose();
  std::vector<ArmSample> out;
  take(f, 0, 1, out);
  take(f, 1, 900, out);  // damaged
  take(f, 1, 10, out);
  f.gap(out);
  EXPECT_EQ(buttons(out), (std::vector<int>{0, 0}));
  take(f, 1, 10, out);
  take(f, 1, 11, out);
  ASSERT_EQ(buttons(out), (std::vector<int>{0, 0, 1, 1, 1}));
  EXPECT_EQ(out[2].tip[0], 10);

  out.clear();
  take(f, 0, 1, out);
  take(f, 0, 1, out);
  take(f, 2, 900, out);
  take(f, 2, 20, out);
  f.gap(out);
  EXPECT_EQ(buttons(out), (std::vector<int>{1, 0, 0}));
  f.lost(out);
  EXPECT_EQ(buttons(out), (std::vector<int>{1, 0, 0, 2}));
}

// the press and its point come out with the sample that makes the press when its two poses
// agree, nothing held for a third; when they do not, the press waits for one that agrees
TEST(ButtonFilter, ThePointComesWithTheSampleThatMakesThePress) {
  ButtonFilter f = tipIsPose();
  std::vector<ArmSample> out;
  take(f, 0, 1, out);
  take(f, 1, 12, out);
  EXPECT_EQ(buttons(out), (std::vector<int>{0, 0}));
  take(f, 1, 10, out);  // within a tremor of the first: the point is theirs, now
  ASSERT_EQ(buttons(out), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(out[2].tip[0], 10);

  out.clear();
  take(f, 0, 1, out);
  take(f, 0, 1, out);
  take(f, 2, 40, out);
  take(f, 2, 700, out);  // damaged: the press stands but its point waits
  EXPECT_EQ(buttons(out), (std::vector<int>{1, 0, 0}));
  take(f, 2, 41, out);
  ASSERT_EQ(buttons(out), (std::vector<int>{1, 0, 0, 2, 2}));
  EXPECT_EQ(out[3].tip[0], 40);
}
