#include "render/scene.h"

#include <gtest/gtest.h>

#include "model/digitizer_application.h"
#include "tests/support/offline_app.h"

namespace {

// two heads: head 0 with two layers of two fibres each, head 1 with one layer of one fibre
std::unique_ptr<DigitizerApplication> twoHeads() {
  auto app = offlineApp();
  app->addHead();
  app->addLayer();
  app->addHead();
  // head 0: layer 0 fibres 0 and 1, layer 1 fibres 0 and 1
  app->selectHead(0);
  app->selectLayer(0);
  app->addFibre();
  app->selectLayer(1);
  app->addFibre();
  for (unsigned l = 0; l < 2; ++l)
    for (unsigned f = 0; f < 2; ++f)
      for (int k = 0; k < 2; ++k)
        app->appendStoredPoint(0, l, f, {double(l), double(f), double(k)});
  app->appendStoredPoint(1, 0, 0, {5, 5, 5});
  return app;
}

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
  auto app = twoHeads();
  app->selectHead(0);
  app->selectLayer(1);
  app->selectFibre(0);  // fibre 0 of layer 1 of head 0 is current
  using R = FibreRole;
  const std::vector<RunKey> expected = {
      {0, 0, 0, R::currentHead},  {0, 0, 1, R::currentHead}, {0, 1, 0, R::currentFibre},
      {0, 1, 1, R::currentLayer}, {1, 0, 0, R::otherHead},
  };
  EXPECT_EQ(keys(visibleFibres(*app)), expected);
}

TEST(SceneFibres, EmptyFibresAreSkippedAndRunsPointIntoTheModel) {
  auto app = twoHeads();
  app->selectHead(1);
  app->addFibre();  // an open, empty fibre is current
  const std::vector<FibreRun> runs = visibleFibres(*app);
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs.back().role, FibreRole::currentLayer);
  EXPECT_EQ(runs.back().count, 1u);
  EXPECT_EQ(runs.back().points, app->heads()[1][0][0].data());
  EXPECT_EQ(runs[0].count, 2u);
}

TEST(SceneFibres, AClearedFlagShowsOnlyTheLastLayerEvenWhenAnotherIsCurrent) {
  auto app = twoHeads();
  app->selectHead(0);
  app->selectLayer(0);
  app->setShowAllLayers(0, false);
  using R = FibreRole;
  const std::vector<RunKey> expected = {
      {0, 1, 0, R::currentHead}, {0, 1, 1, R::currentHead}, {1, 0, 0, R::otherHead}};
  EXPECT_EQ(keys(visibleFibres(*app)), expected);
}

TEST(SceneFibres, AnEmptyModelDrawsNoFibreAndNoGuideLine) {
  auto app = offlineApp();
  EXPECT_TRUE(visibleFibres(*app).empty());
  const StylusMarks marks = stylusMarks(*app, {0, -20, 0}, true);
  EXPECT_FALSE(marks.hasGuide);
  EXPECT_EQ(marks.groundPoint, (Point3{0, -20, 0}));
}

TEST(StylusMarks, GuideRunsToTheCurrentFibresLastPoint) {
  auto app = offlineApp();
  app->addHead();
  EXPECT_FALSE(stylusMarks(*app, {}, true).hasGuide);  // the new fibre is empty
  app->addPoint({1, 2, 3});
  StylusMarks marks = stylusMarks(*app, {}, true);
  ASSERT_TRUE(marks.hasGuide);
  EXPECT_EQ(marks.guideEnd, (Point3{1, 2, 3}));
  app->addPoint({4, 5, 6});
  marks = stylusMarks(*app, {}, true);
  EXPECT_EQ(marks.guideEnd, (Point3{4, 5, 6}));
}

TEST(StylusMarks, TipIsInTheLayerFrameExceptDuringReferenceEntry) {
  auto app = offlineApp();
  app->addHead();
  // a frame whose origin sits at (0, 0, 50): the stored tip (0,0,0) moves by -50 along z
  app->setReferencePoint(0, 0, 0, {10, 0, 50});
  app->setReferencePoint(0, 0, 1, {0, 0, 50});
  app->setReferencePoint(0, 0, 2, {0, 0, 60});
  const Point3 centre{7, -3, 9};
  const StylusMarks inFrame = stylusMarks(*app, centre, true);
  const StylusMarks raw = stylusMarks(*app, centre, false);
  EXPECT_EQ(raw.tip, app->tipPosition());
  EXPECT_EQ(inFrame.tip, app->toReferenceFrame(app->tipPosition()));
  EXPECT_NE(inFrame.tip, raw.tip);
  // the foot of the marker keeps the tip's x and z and sits on the grid plane
  EXPECT_EQ(inFrame.groundPoint, (Point3{inFrame.tip.x, -3, inFrame.tip.z}));
}
