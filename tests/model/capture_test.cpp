// capture from arm samples: the two button latches, the axis mapping, reference points
// and the finish of a fibre
#include "model/capture/capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/log_capture.h"

namespace {
constexpr SampleTip ok = SampleTip::fresh;
constexpr SampleTip timeout = SampleTip::stale;  // a failed read keeps the last good tip

// sample i reports the arm tip (i+1, 10(i+1), 100(i+1)): every sample is told apart
Point3 modelTip(int i) { return {double(i + 1), 100.0 * (i + 1), -10.0 * (i + 1)}; }

struct Sample {
  SampleTip status;
  int buttons;
};

struct ButtonCase {
  const char* name;
  std::vector<Sample> samples;
  std::vector<std::vector<int>> fibres;  // per fibre of the layer: which samples' tips
  unsigned currentFibre;
  bool recoveryDue;
  int tipFrom;  // the sample whose tip is current, -1 for none
};

// the muscle being edited and the stylus capturing into it
struct Stylus {
  MuscleEditor editor;
  Capture capture;
  const Layer& layer(unsigned h = 0, unsigned l = 0) const {
    return editor.muscle().heads[h].layers[l];
  }
  const ReferencePoints& frame() const { return layer().frame; }
  const Fibre& fibre(unsigned f = 0) const { return layer().fibres[f]; }
};

void feed(Stylus& s, const std::vector<Sample>& samples) {
  for (size_t i = 0; i < samples.size(); ++i) {
    const float tip[3] = {float(i + 1), 10.0f * (i + 1), 100.0f * (i + 1)};
    s.capture.applySample(samples[i].status, tip, samples[i].buttons, s.editor);
  }
}

void expectPoint(Point3 got, Point3 want) {
  EXPECT_DOUBLE_EQ(got.x, want.x);
  EXPECT_DOUBLE_EQ(got.y, want.y);
  EXPECT_DOUBLE_EQ(got.z, want.z);
}

TEST(Capture, ButtonSequences) {
  const ButtonCase cases[] = {
      {"held first button adds one point",
       {{ok, 1}, {ok, 1}, {ok, 1}, {ok, 1}},
       {{0}},
       0,
       false,
       3},
      {"release and press again adds a second", {{ok, 1}, {ok, 0}, {ok, 1}}, {{0, 2}}, 0, false, 2},
      {"both buttons re-arm nothing", {{ok, 1}, {ok, 3}, {ok, 1}}, {{0}}, 0, false, 2},
      {"1, 3, 2 adds one point then finishes", {{ok, 1}, {ok, 3}, {ok, 2}}, {{0}, {}}, 1, true, 2},
      {"a high button bit re-arms like a release",
       {{ok, 1}, {ok, 8}, {ok, 1}},
       {{0, 2}},
       0,
       false,
       2},
      {"second button on an empty fibre opens another", {{ok, 2}}, {{}, {}}, 1, true, 0},
      {"held second button finishes once", {{ok, 2}, {ok, 2}, {ok, 2}}, {{}, {}}, 1, true, 2},
      {"second press again", {{ok, 2}, {ok, 0}, {ok, 2}}, {{}, {}, {}}, 2, true, 2},
      {"failed read keeps the tip and ignores button 1",
       {{ok, 0}, {timeout, 1}},
       {{}},
       0,
       false,
       0},
      {"button 1 ignored on a failed read captures on the next good one",
       {{timeout, 1}, {ok, 1}},
       {{1}},
       0,
       false,
       1},
      {"recorded button 2 still acts on a failed read",
       {{timeout, 2}, {timeout, 2}},
       {{}, {}},
       1,
       true,
       -1},
      {"points, finish, points in the new fibre",
       {{ok, 1}, {ok, 0}, {ok, 1}, {ok, 2}, {ok, 0}, {ok, 1}},
       {{0, 2}, {5}},
       1,
       true,
       5},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    Stylus s;
    s.editor.addHead();
    feed(s, c.samples);
    const std::vector<Fibre>& layer = s.layer().fibres;
    ASSERT_EQ(layer.size(), c.fibres.size());
    // the counts the window's feedback compares: each point and finish once
    std::size_t points = 0;
    for (const auto& f : c.fibres) points += f.size();
    EXPECT_EQ(s.capture.counts().points, points);
    EXPECT_EQ(s.capture.counts().fibres, c.fibres.size() - 1);
    for (size_t f = 0; f < layer.size(); ++f) {
      ASSERT_EQ(layer[f].size(), c.fibres[f].size()) << "fibre " << f;
      for (size_t p = 0; p < layer[f].size(); ++p)
        expectPoint(layer[f][p], modelTip(c.fibres[f][p]));
    }
    EXPECT_EQ(s.editor.currentFibre(), c.currentFibre);
    EXPECT_EQ(s.capture.takeRecoveryDue(), c.recoveryDue);
    EXPECT_FALSE(s.capture.takeRecoveryDue());
    expectPoint(s.capture.tipPosition(), c.tipFrom < 0 ? Point3{} : modelTip(c.tipFrom));
    EXPECT_EQ(s.capture.referencePointIndex(), -1);
  }
}

TEST(Capture, PressesWithoutHeadAreIgnoredButLatchesFollow) {
  Stylus s;
  feed(s, {{ok, 2}, {ok, 1}});
  EXPECT_EQ(s.editor.headCount(), 0u);
  EXPECT_FALSE(s.capture.takeRecoveryDue());
  expectPoint(s.capture.tipPosition(), modelTip(1));

  // the first button is still held when the head appears: it must be released first
  s.editor.addHead();
  feed(s, {{ok, 1}, {ok, 0}, {ok, 1}});
  ASSERT_EQ(s.fibre().size(), 1u);
  expectPoint(s.fibre()[0], modelTip(2));
}

// model points given as arm tips: model (x, y, z) comes from the arm's (x, -z, y)
void press(Stylus& s, Point3 model) {
  const float tip[3] = {float(model.x), float(-model.z), float(model.y)};
  s.capture.applySample(ok, tip, 1, s.editor);
  s.capture.applySample(ok, tip, 0, s.editor);
}

TEST(Capture, ThreeReferencePointsThenATransformedPoint) {
  Stylus s;
  s.editor.addHead();
  s.capture.startFrameEntry();
  press(s, {3, 1, 1});
  EXPECT_EQ(s.capture.referencePointIndex(), 1);
  press(s, {1, 1, 1});
  EXPECT_EQ(s.capture.referencePointIndex(), 2);
  press(s, {1, 1, 5});
  EXPECT_EQ(s.capture.referencePointIndex(), -1);
  const ReferencePoints& r = s.frame();
  expectPoint(r[0], {3, 1, 1});
  expectPoint(r[1], {1, 1, 1});
  expectPoint(r[2], {1, 1, 5});
  EXPECT_TRUE(s.fibre().empty());

  press(s, {2, 3, 4});
  ASSERT_EQ(s.fibre().size(), 1u);
  expectPoint(s.fibre()[0], {1, 2, 3});

  // a second entry stores the raw tip, not the tip in the layer's current frame
  s.capture.startFrameEntry();
  press(s, {20, 0, 0});
  expectPoint(s.frame()[0], {20, 0, 0});
  EXPECT_EQ(s.fibre().size(), 1u);
}

TEST(Capture, DegenerateReferencePointIsRefused) {
  struct Case {
    const char* name;
    Point3 first, second, third;
    int refusedAt;  // index of the refused point, -1 when all three are taken
  };
  const Case cases[] = {
      {"second equal to first", {10, 0, 0}, {10, 0, 0}, {0, 0, 10}, 1},
      {"second half a millimetre from first", {10, 0, 0}, {10, 0.5, 0}, {0, 0, 10}, 1},
      {"third on the line", {10, 0, 0}, {0, 0, 0}, {-25, 0, 0}, 2},
      {"third half a millimetre off the line", {10, 0, 0}, {0, 0, 0}, {30, 0.3, 0.4}, 2},
      {"third two millimetres off the line is fine", {10, 0, 0}, {0, 0, 0}, {30, 0, 2}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LogCapture log;
    const std::string& logged = log.text();
    Stylus s;
    s.editor.addHead();
    s.editor.setReferencePoint(0, 0, 2, {5, 5, 5});  // a third point left from an earlier entry
    s.capture.startFrameEntry();
    press(s, c.first);
    press(s, c.second);
    if (c.refusedAt == 1) {
      EXPECT_EQ(s.capture.referencePointIndex(), 1);
      expectPoint(s.frame()[1], {0, 0, 0});
      EXPECT_NE(logged.find("Reference point 2"), std::string::npos) << logged;
      EXPECT_EQ(s.capture.counts().refusedReferencePoints, 1u);
      EXPECT_EQ(s.capture.counts().referencePoints, 1u);
      continue;
    }
    press(s, c.third);
    const ReferencePoints& r = s.frame();
    if (c.refusedAt == 2) {
      EXPECT_EQ(s.capture.referencePointIndex(), 2);
      expectPoint(r[2], {5, 5, 5});
      EXPECT_NE(logged.find("Reference point 3"), std::string::npos) << logged;
      // the operator touches a better point and the entry completes
      press(s, {0, 0, 10});
      EXPECT_EQ(s.capture.referencePointIndex(), -1);
      EXPECT_EQ(s.capture.counts().refusedReferencePoints, 1u);
      expectPoint(s.frame()[2], {0, 0, 10});
    } else {
      EXPECT_EQ(s.capture.referencePointIndex(), -1);
      expectPoint(r[2], c.third);
      EXPECT_EQ(logged, "");
      EXPECT_EQ(s.capture.counts().refusedReferencePoints, 0u);
    }
    EXPECT_EQ(s.capture.counts().referencePoints, 3u);
    EXPECT_EQ(s.capture.counts().points, 0u);
    EXPECT_TRUE(s.fibre().empty());
  }
}
}  // namespace
