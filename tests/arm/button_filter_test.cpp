// the buttons, the tip and a press's point decided on several answers, so that a damaged
// answer that still looks whole neither makes, loses nor moves a press, nor shows the tip
// where the arm never was
#include "arm/button_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// a reading: the raw buttons, and where the tip was (x in the first count and the tip; the
// other joints 0), or no pose at all for a damaged answer whose buttons byte could be read
struct Reading {
  int raw;
  int x;
  bool pose = true;
};

// a filter whose pose is the tip: x in the first count
ButtonFilter tipIsPose() {
  return ButtonFilter([](const int(&counts)[kPoseJoints], float(&tip)[3]) {
    tip[0] = float(counts[0]);
    tip[1] = tip[2] = 0;
  });
}

void feed(ButtonFilter& f, const Reading& r, std::vector<ArmSample>& out) {
  if (!r.pose) return f.takeButtons(r.raw, out);
  const float tip[3] = {float(r.x), 0, 0};
  const int counts[kPoseJoints] = {r.x, 0, 0, 0, 0, 0};
  f.take(r.raw, tip, counts, out);
}

// noisy: the line has shown damage before these readings
std::vector<ArmSample> run(const std::vector<Reading>& readings, bool noisy = false,
                           ButtonFilter* filter = nullptr) {
  ButtonFilter own = tipIsPose();
  ButtonFilter& f = filter ? *filter : own;
  if (noisy) f.noteDamage();
  std::vector<ArmSample> out;
  for (const Reading& r : readings) feed(f, r, out);
  f.gap(out);
  return out;
}

std::vector<int> buttons(const std::vector<ArmSample>& v) {
  std::vector<int> b;
  for (const ArmSample& s : v) b.push_back(s.buttons);
  return b;
}

// the readings of a still stylus at x with these raw buttons
std::vector<Reading> still(const std::vector<int>& raw, int x = 5) {
  std::vector<Reading> r;
  for (int b : raw) r.push_back({b, x});
  return r;
}

// presses of button b as the capture rules see them, and the tips at them
std::vector<float> pressedAt(const std::vector<ArmSample>& v, int b = 1) {
  std::vector<float> at;
  int last = 0;
  for (const ArmSample& s : v) {
    if (s.buttons == b && last != b) at.push_back(s.tip[0]);
    last = s.buttons;
  }
  return at;
}
}  // namespace

// on a clean line two of the last three answers make a change; once the line has shown
// damage, two damaged buttons bytes close together must make no press, while a hand's
// press (five answers, as the virtual arm's click) still counts with one of them damaged
TEST(ButtonFilter, AButtonChangeStandsOnMoreThanOneAnswer) {
  const struct {
    const char* what;
    bool noisy;
    std::vector<int> raw;
    std::vector<int> stable;
  } cases[] = {
      {"a press and its release", false, {0, 1, 1, 1, 0, 0}, {0, 0, 1, 1, 1, 0}},
      {"one damaged answer makes no press", false, {0, 1, 0, 0}, {0, 0, 0, 0}},
      {"nor loses one", false, {1, 1, 0, 1, 1}, {0, 1, 1, 1, 1}},
      {"a press shown twice around a damaged answer",
       false,
       {0, 1, 2, 1, 0, 0},
       {0, 0, 0, 1, 1, 0}},
      {"noisy: two damaged answers side by side make no press",
       true,
       {0, 0, 1, 1, 0, 0, 0},
       {0, 0, 0, 0, 0, 0, 0}},
      {"noisy: nor two with one between", true, {0, 1, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 0}},
      {"noisy: nor the second button's", true, {0, 2, 2, 0, 0}, {0, 0, 0, 0, 0}},
      {"noisy: a press of five answers",
       true,
       {0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0},
       {0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0}},
      {"noisy: one of them damaged",
       true,
       {0, 1, 1, 0, 1, 1, 0, 0, 0, 0},
       {0, 0, 0, 0, 1, 1, 1, 1, 0, 0}},
      {"noisy: a damaged release does not end it",
       true,
       {0, 1, 1, 1, 1, 0, 0, 1, 1, 1},
       {0, 0, 0, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    const std::vector<ArmSample> out = run(still(c.raw), c.noisy);
    EXPECT_EQ(buttons(out), c.stable) << c.what;
  }
}

TEST(ButtonFilter, ADamagedAnswersButtonsStillCount) {
  // a press in two answers, one of them damaged everywhere but its buttons byte
  const std::vector<ArmSample> out = run({{0, 5}, {1, 0, false}, {1, 5}, {0, 5}, {0, 5}});
  EXPECT_EQ(buttons(out), (std::vector<int>{0, 1, 1, 0}));
  // once the line is noisy, its buttons alone do not make a press with one good answer
  EXPECT_EQ(pressedAt(run({{0, 5}, {1, 0, false}, {1, 5}, {0, 5}, {0, 5}}, true)).size(), 0u);
}

// damaged packets that look whole, among the answers of a still or moving stylus: no
// sample shows the tip at a pose no neighbour agrees with; a real move shows one answer late
TEST(ButtonFilter, APoseIsTakenOnlyWhenANeighbourAgrees) {
  const struct {
    const char* what;
    std::vector<int> x;
    std::vector<float> shown;
  } cases[] = {
      {"one far pose", {10, 10, 900, 10, 10}, {10, 10, 10, 10, 10}},
      {"two far poses apart", {10, 900, 10, -700, 10}, {10, 10, 10, 10, 10}},
      {"a hand's move", {10, 60, 110, 160}, {10, 60, 110, 160}},
      {"a jump the next answer confirms", {10, 10, 2000, 2001, 2002}, {10, 10, 10, 2001, 2002}},
  };
  for (const auto& c : cases) {
    ButtonFilter f = tipIsPose();
    std::vector<ArmSample> out;
    // the first pose, confirmed
    feed(f, {0, c.x[0]}, out);
    out.clear();
    for (int x : c.x) feed(f, {0, x}, out);
    std::vector<float> shown;
    for (const ArmSample& s : out) shown.push_back(s.tip[0]);
    EXPECT_EQ(shown, c.shown) << c.what;
  }
  // what no neighbour confirmed is counted, and the line counts as noisy from then on
  ButtonFilter f = tipIsPose();
  EXPECT_FALSE(f.noisy());
  run({{0, 10}, {0, 10}, {0, 900}, {0, 10}}, false, &f);
  EXPECT_EQ(f.rejectedPoses(), 1u);
  EXPECT_TRUE(f.noisy());
}

// the point of a press is the pose its samples agree on: a damaged one among them
// (anywhere, however far) does not move it, and the samples after the press wait for it
TEST(ButtonFilter, ADamagedPoseDoesNotMoveThePoint) {
  const struct {
    const char* what;
    std::vector<Reading> readings;
    float point;
  } cases[] = {
      {"clean", {{0, 1}, {0, 1}, {1, 10}, {1, 10}, {1, 10}, {0, 10}, {0, 10}}, 10},
      {"the first damaged", {{0, 1}, {0, 1}, {1, 900}, {1, 10}, {1, 11}, {1, 11}, {1, 11}}, 11},
      {"the second damaged", {{0, 1}, {0, 1}, {1, 10}, {1, -900}, {1, 10}, {1, 10}, {1, 10}}, 10},
      {"a small damage", {{0, 1}, {0, 1}, {1, 10}, {1, 74}, {1, 10}, {1, 10}, {1, 10}}, 10},
      {"a low bit flipped", {{0, 1}, {0, 1}, {1, 12}, {1, 10}, {1, 10}, {1, 10}, {1, 10}}, 10},
      {"low bits flipped in two", {{0, 1}, {0, 1}, {1, 12}, {1, 8}, {1, 10}, {1, 10}, {1, 10}}, 10},
      {"two of the first three damaged",
       {{0, 1}, {0, 1}, {1, 10}, {1, 500}, {1, -300}, {1, 11}, {1, 11}, {0, 9}},
       11},
      {"noisy: the first two damaged the same way",
       {{0, 1}, {0, 1}, {1, 900}, {1, 900}, {1, 10}, {1, 10}, {1, 10}},
       10},
      // the true pose twice among six, each other reading damaged in one bit: the pair
      // damaged alike needs a flip more for each of the others than the true pose does
      {"noisy: a pair damaged alike among readings damaged apart",
       {{0, 1},
        {0, 1},
        {1, 10},
        {1, 10 ^ 128},
        {1, 10 ^ 4096},
        {1, 10 ^ 4096},
        {0, 10 ^ 64},
        {0, 10 ^ 512},
        {0, 10}},
       10},
      {"the press's first answer damaged, at the place before",
       {{0, 1}, {0, 1}, {1, 1}, {1, 40}, {1, 40}, {1, 40}, {1, 40}},
       40},
  };
  for (const bool noisy : {false, true})
    for (const auto& c : cases) {
      // two packets damaged the same way come only on a line that shows damage
      if (!noisy && std::string(c.what).rfind("noisy:", 0) == 0) continue;
      const std::vector<ArmSample> out = run(c.readings, noisy);
      EXPECT_EQ(pressedAt(out), std::vector<float>{c.point}) << c.what << (noisy ? ", noisy" : "");
    }
}

// a press whose samples never agree on a pose stores nothing: it is counted, and the
// samples show the buttons as they were until the button is let go
TEST(ButtonFilter, APressWithNoAgreedPoseIsDroppedAndCounted) {
  ButtonFilter f = tipIsPose();
  std::vector<Reading> readings = {{0, 1}, {0, 1}};
  for (int x : {10, 300, 600, 900, 1200, 1500, 1800, 2100, 2400}) readings.push_back({1, x});
  for (int i = 0; i < 3; ++i) readings.push_back({0, 2400});
  for (int i = 0; i < 3; ++i) readings.push_back({1, 2400});  // the next press counts
  const std::vector<ArmSample> out = run(readings, false, &f);
  EXPECT_EQ(f.droppedPresses(), 1u);
  EXPECT_EQ(pressedAt(out), std::vector<float>{2400});

  // a lost line drops a press still waiting for its point, a gap does not
  ButtonFilter g = tipIsPose();
  std::vector<ArmSample> kept;
  for (const Reading& r : std::vector<Reading>{{0, 1}, {1, 10}, {1, 300}}) feed(g, r, kept);
  g.gap(kept);
  EXPECT_TRUE(pressedAt(kept).empty());
  feed(g, {1, 10}, kept);
  EXPECT_EQ(pressedAt(kept), std::vector<float>{10});
  feed(g, {0, 1}, kept);
  feed(g, {0, 1}, kept);
  for (const Reading& r : std::vector<Reading>{{1, 20}, {1, 400}}) feed(g, r, kept);
  g.lost(kept);
  EXPECT_EQ(g.droppedPresses(), 1u);
  EXPECT_EQ(pressedAt(kept), std::vector<float>{10});
}

// the press and its point come out with the sample that makes the press when its poses
// are the same, nothing held back for more; two a few counts apart (one may have a low bit
// flipped) wait for a third, whose median is the point
TEST(ButtonFilter, ThePointComesWithTheSampleThatMakesThePress) {
  ButtonFilter f = tipIsPose();
  std::vector<ArmSample> out;
  feed(f, {0, 1}, out);
  feed(f, {1, 10}, out);
  EXPECT_EQ(buttons(out), (std::vector<int>{0, 0}));
  feed(f, {1, 10}, out);
  ASSERT_EQ(buttons(out), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(out[2].tip[0], 10);

  ButtonFilter g = tipIsPose();
  out.clear();
  for (const Reading& r : std::vector<Reading>{{0, 1}, {1, 12}, {1, 10}}) feed(g, r, out);
  EXPECT_EQ(buttons(out), (std::vector<int>{0, 0}));
  feed(g, {1, 12}, out);
  ASSERT_EQ(buttons(out), (std::vector<int>{0, 0, 1, 1}));
  EXPECT_EQ(out[2].tip[0], 12);
}

// a gap (a time-out) on a noisy line leaves no empty window behind: two damaged answers
// right after it make no press, while a press held through it still shows
TEST(ButtonFilter, AfterAGapAChangeStillOutweighsTheOldValue) {
  ButtonFilter f = tipIsPose();
  f.noteDamage();
  std::vector<ArmSample> out;
  for (const Reading& r : still({0, 0, 0})) feed(f, r, out);
  f.gap(out);
  for (const Reading& r : still({2, 2, 0, 0})) feed(f, r, out);
  EXPECT_TRUE(pressedAt(out, 2).empty());
  f.gap(out);
  for (const Reading& r : still({2, 2, 2, 2, 0})) feed(f, r, out);
  EXPECT_EQ(pressedAt(out, 2).size(), 1u);
}

// the arm unplugged right after a release: its last answers die with its device, so the
// release is seen in one answer or none. the arm plugged in again is a fresh start, and the
// next press makes its point even when it begins with the first answers of the new link
TEST(ButtonFilter, APressAfterAReconnectionCountsThoughTheLastReleaseWasNeverSeen) {
  for (const bool noisy : {false, true})
    for (const int upFirst : {0, 1, 2})
      for (const int releaseSeen : {0, 1}) {
        ButtonFilter f = tipIsPose();
        if (noisy) f.noteDamage();
        std::vector<ArmSample> out;
        for (const Reading& r : still({0, 0, 0, 1, 1, 1, 1, 1, 1}, 10)) feed(f, r, out);
        if (releaseSeen) feed(f, {0, 10}, out);
        f.lost(out);
        f.reconnected(out);
        std::vector<int> raw(size_t(upFirst), 0);
        for (int i = 0; i < 6; ++i) raw.push_back(1);
        for (int i = 0; i < 4; ++i) raw.push_back(0);
        for (const Reading& r : still(raw, 50)) feed(f, r, out);
        EXPECT_EQ(pressedAt(out), (std::vector<float>{10, 50}))
            << (noisy ? "noisy, " : "clean, ") << upFirst << " answers up first, release seen in "
            << releaseSeen;
        EXPECT_EQ(f.droppedPresses(), 0u);
      }
}
