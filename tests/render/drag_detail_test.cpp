// the muscle drawn while the view moves: whole within the budget; above it the current
// layer whole and every other fibre its ends and every step-th point between
#include "render/drag_detail.h"

#include <gtest/gtest.h>

#include "model/digitizer_application.h"

namespace {
// head 0: layer 0 with `others` fibres of `length` points, layer 1 (current) with two
// fibres of 7 points; head 1: one fibre of two points
std::unique_ptr<DigitizerApplication> muscle(unsigned others, unsigned length) {
  auto app = std::make_unique<DigitizerApplication>();
  app->addHead();
  for (unsigned f = 1; f < others; ++f) app->addFibre();
  for (unsigned f = 0; f < others; ++f)
    for (unsigned k = 0; k < length; ++k)
      app->appendStoredPoint(0, 0, f, {double(f), double(k), 0});
  app->addLayer();
  app->addFibre();
  for (unsigned f = 0; f < 2; ++f)
    for (unsigned k = 0; k < 7; ++k) app->appendStoredPoint(0, 1, f, {double(f), double(k), 1});
  app->addHead();
  app->appendStoredPoint(1, 0, 0, {0, 0, 2});
  app->appendStoredPoint(1, 0, 0, {1, 0, 2});
  app->selectHead(0);
  return app;
}

std::size_t pointsIn(const std::vector<FibreRun>& runs) {
  std::size_t n = 0;
  for (const FibreRun& r : runs) n += r.count;
  return n;
}

TEST(DragDetail, WithinTheBudgetEveryFibreIsDrawnAsItIs) {
  const auto app = muscle(10, 20);
  const std::vector<FibreRun> visible = visibleFibres(*app);
  const DragDetail d = dragDetail(visible, pointsIn(visible));
  EXPECT_EQ(d.step, 1u);
  ASSERT_EQ(d.runs.size(), visible.size());
  for (std::size_t i = 0; i < visible.size(); ++i) {
    EXPECT_EQ(d.runs[i].points, visible[i].points);
    EXPECT_EQ(d.runs[i].count, visible[i].count);
  }
  EXPECT_TRUE(d.kept.empty());
}

// each visible fibre is still there in order and role: the current layer's as stored,
// the others from their first to their last point through every step-th
void expectThinned(const std::vector<FibreRun>& visible, const DragDetail& d) {
  ASSERT_EQ(d.runs.size(), visible.size());
  for (std::size_t i = 0; i < visible.size(); ++i) {
    const FibreRun &v = visible[i], &r = d.runs[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(r.role, v.role);
    EXPECT_EQ(r.head, v.head);
    EXPECT_EQ(r.fibre, v.fibre);
    if (v.role == FibreRole::currentLayer || v.role == FibreRole::currentFibre || v.count <= 2) {
      EXPECT_EQ(r.points, v.points);
      EXPECT_EQ(r.count, v.count);
      continue;
    }
    ASSERT_GE(r.count, 2u);
    for (std::size_t k = 0; k + 1 < r.count; ++k) EXPECT_EQ(r.points[k], v.points[k * d.step]);
    EXPECT_EQ(r.points[r.count - 1], v.points[v.count - 1]);
    EXPECT_LT((r.count - 2) * d.step, v.count - 1);
  }
}

TEST(DragDetail, AboveTheBudgetOtherFibresAreThinnedToItAndKeepTheirEnds) {
  const auto app = muscle(100, 50);  // 5000 points in other fibres, 14 in the current layer
  const std::vector<FibreRun> visible = visibleFibres(*app);
  for (std::size_t budget : {4000u, 1000u, 514u}) {
    SCOPED_TRACE(budget);
    const DragDetail d = dragDetail(visible, budget);
    EXPECT_GE(d.step, 2u);
    expectThinned(visible, d);
    EXPECT_LE(pointsIn(d.runs), budget + 2 * visible.size());  // each fibre's last point
    EXPECT_GE(pointsIn(d.runs), budget / 2);                   // and not much thinner
  }
}

TEST(DragDetail, ACurrentLayerOverTheBudgetLeavesTheOthersTheirEnds) {
  const auto app = muscle(30, 9);
  const std::vector<FibreRun> visible = visibleFibres(*app);
  const DragDetail d = dragDetail(visible, 10);  // the current layer alone holds 14
  expectThinned(visible, d);
  for (const FibreRun& r : d.runs)
    EXPECT_TRUE(r.role != FibreRole::currentHead || r.count == 2) << r.fibre;
}
}  // namespace
