/*
 * Checks the scene helpers on small models: the colours for each `FibreRole`, which fibres
 * `visibleFibres` returns, with which role and in what order, and the marks `stylusMarks` derives
 * from a tip and the model. `twoHeads` builds a `Muscle` directly and passes it to the editor with
 * `takeMuscle`. `keys` reduces runs to comparable tuples, so whole sequences can be compared at
 * once.
 */
#include "render/scene.h"

#include <gtest/gtest.h>

#include <memory>

#include "model/edit/muscle_editor.h"

namespace {

// two heads: head 0 with two layers of two fibres each, head 1 with one layer of one fibre
std::unique_ptr<MuscleEditor> twoHeads() {
  Muscle m;
  // Head 1's `layers[0].fibres[0]` is assigned below without being created here, so a head from
  // `newHead` already holds one layer with one fibre. Head 0 gets a second layer.
  m.heads.push_back(newHead(m));
  m.heads[0].layers.push_back(newLayer(m));
  m.heads.push_back(newHead(m));
  // head 0: layer 0 fibres 0 and 1, layer 1 fibres 0 and 1
  for (unsigned l = 0; l < 2; ++l) {
    m.heads[0].layers[l].fibres.resize(2);
    for (unsigned f = 0; f < 2; ++f)
      for (int k = 0; k < 2; ++k)
        m.heads[0].layers[l].fibres[f].push_back({double(l), double(f), double(k)});
  }
  m.heads[1].layers[0].fibres[0] = {{5, 5, 5}};
  auto editor = std::make_unique<MuscleEditor>();
  editor->takeMuscle(std::move(m));
  return editor;
}

// The part of a `FibreRun` that the order tests compare. It has `==` and `<<` so `EXPECT_EQ` can
// compare and print whole vectors.
struct RunKey {
  unsigned head, layer, fibre;
  FibreRole role;
  bool operator==(const RunKey& o) const {
    return head == o.head && layer == o.layer && fibre == o.fibre && role == o.role;
  }
};
std::ostream& operator<<(std::ostream& os, const RunKey& k) {
  return os << k.head << "/" << k.layer << "/" << k.fibre << " role " << int(k.role);
}

std::vector<RunKey> keys(const std::vector<FibreRun>& runs) {
  std::vector<RunKey> out;
  for (const FibreRun& r : runs) out.push_back({r.head, r.layer, r.fibre, r.role});
  return out;
}
}  // namespace

TEST(SceneColours, EachRoleHasItsPointAndSegmentColour) {
  const struct {
    FibreRole role;
    Rgb point, segment;
  } cases[] = {
      {FibreRole::currentFibre, {0.0f, 0.7f, 0.0f}, {0.5f, 1.0f, 0.5f}},
      {FibreRole::currentLayer, {0.0f, 0.0f, 0.7f}, {0.5f, 0.5f, 1.0f}},
      {FibreRole::currentHead, {0.75f, 0.75f, 0.9f}, {0.8f, 0.8f, 0.95f}},
      {FibreRole::otherHead, {0.8f, 0.8f, 0.8f}, {0.85f, 0.85f, 0.85f}},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(pointColour(c.role) == c.point) << int(c.role);
    EXPECT_TRUE(segmentColour(c.role) == c.segment) << int(c.role);
  }
}

TEST(SceneFibres, RolesFollowTheSelectionInDrawingOrder) {
  auto editor = twoHeads();
  editor->selectHead(0);
  editor->selectLayer(1);
  editor->selectFibre(0);  // fibre 0 of layer 1 of head 0 is current
  using R = FibreRole;
  // Runs go head by head, layer by layer, fibre by fibre. The current fibre is `currentFibre`, its
  // layer's other fibres `currentLayer`, the head's other layers `currentHead`, and other heads
  // `otherHead`.
  const std::vector<RunKey> expected = {
      {0, 0, 0, R::currentHead},  {0, 0, 1, R::currentHead}, {0, 1, 0, R::currentFibre},
      {0, 1, 1, R::currentLayer}, {1, 0, 0, R::otherHead},
  };
  EXPECT_EQ(keys(visibleFibres(*editor)), expected);
}

TEST(SceneFibres, EmptyFibresAreSkippedAndRunsPointIntoTheModel) {
  auto editor = twoHeads();
  editor->selectHead(1);
  // The new empty fibre becomes current but gives no run, so five runs remain, and head 1's
  // one-point fibre becomes `currentLayer`.
  editor->addFibre();  // an open, empty fibre is current
  const std::vector<FibreRun> runs = visibleFibres(*editor);
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs.back().role, FibreRole::currentLayer);
  EXPECT_EQ(runs.back().count, 1u);
  // `points` points into the model's own storage.
  EXPECT_EQ(runs.back().points, editor->muscle().heads[1].layers[0].fibres[0].data());
  EXPECT_EQ(runs[0].count, 2u);
}

TEST(SceneFibres, AClearedFlagShowsOnlyTheLastLayerEvenWhenAnotherIsCurrent) {
  auto editor = twoHeads();
  editor->selectHead(0);
  editor->selectLayer(0);
  // With the flag cleared, only layer 1 of head 0 is drawn even though layer 0 is selected, and
  // its fibres are `currentHead`.
  editor->setShowAllLayers(0, false);
  using R = FibreRole;
  const std::vector<RunKey> expected = {
      {0, 1, 0, R::currentHead}, {0, 1, 1, R::currentHead}, {1, 0, 0, R::otherHead}};
  EXPECT_EQ(keys(visibleFibres(*editor)), expected);
}

TEST(SceneFibres, AnEmptyModelDrawsNoFibreAndNoGuideLine) {
  auto editor = std::make_unique<MuscleEditor>();
  EXPECT_TRUE(visibleFibres(*editor).empty());
  // With no head there is no guide. The ground point takes the tip's x and z and the centre's y:
  // {0, -20, 0}.
  const StylusMarks marks = stylusMarks(*editor, Point3{}, {0, -20, 0}, true);
  EXPECT_FALSE(marks.hasGuide);
  EXPECT_EQ(marks.groundPoint, (Point3{0, -20, 0}));
}

TEST(StylusMarks, GuideRunsToTheCurrentFibresLastPoint) {
  auto editor = std::make_unique<MuscleEditor>();
  editor->addHead();
  // A guide needs a last point in the current fibre.
  EXPECT_FALSE(stylusMarks(*editor, Point3{}, {}, true).hasGuide);  // the new fibre is empty
  editor->addPoint({1, 2, 3});
  StylusMarks marks = stylusMarks(*editor, Point3{}, {}, true);
  ASSERT_TRUE(marks.hasGuide);
  EXPECT_EQ(marks.guideEnd, (Point3{1, 2, 3}));
  editor->addPoint({4, 5, 6});
  marks = stylusMarks(*editor, Point3{}, {}, true);
  EXPECT_EQ(marks.guideEnd, (Point3{4, 5, 6}));
}

TEST(StylusMarks, TipIsInTheLayerFrameExceptDuringReferenceEntry) {
  auto editor = std::make_unique<MuscleEditor>();
  editor->addHead();
  // a frame whose origin sits at (0, 0, 50): the stored tip (0,0,0) moves by -50 along z
  editor->setReferencePoint(0, 0, 0, {10, 0, 50});
  editor->setReferencePoint(0, 0, 1, {0, 0, 50});
  editor->setReferencePoint(0, 0, 2, {0, 0, 60});
  const Point3 centre{7, -3, 9};
  const Point3 tip{0, 0, 0};
  const StylusMarks inFrame = stylusMarks(*editor, tip, centre, true);
  // Passing true moves the tip through `toReferenceFrame`; passing false leaves it as given.
  const StylusMarks raw = stylusMarks(*editor, tip, centre, false);
  EXPECT_EQ(raw.tip, tip);
  EXPECT_EQ(inFrame.tip, editor->toReferenceFrame(tip));
  EXPECT_NE(inFrame.tip, raw.tip);
  // the foot of the marker keeps the tip's x and z and sits on the grid plane
  EXPECT_EQ(inFrame.groundPoint, (Point3{inFrame.tip.x, -3, inFrame.tip.z}));
}
