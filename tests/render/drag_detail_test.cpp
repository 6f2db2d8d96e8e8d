// the muscle drawn while the view moves: as it is within the whole limit; above it the
// current layer whole (simplified within a fraction of a pixel) and every other fibre its
// ends and every step-th point between
#include "render/drag_detail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "model/edit/muscle_editor.h"

namespace {
// head 0: layer 0 with `others` fibres of `length` points, layer 1 (current) with two
// fibres of 7 points; head 1: one fibre of two points
std::unique_ptr<MuscleEditor> muscle(unsigned others, unsigned length) {
  Muscle m;
  m.heads.push_back(newHead(m));
  std::vector<Fibre>& first = m.heads[0].layers[0].fibres;
  first.resize(others + 1);  // the last one left open, empty
  for (unsigned f = 0; f < others; ++f)
    for (unsigned k = 0; k < length; ++k) first[f].push_back({double(f), double(k), 0});
  m.heads[0].layers.push_back(newLayer(m));
  std::vector<Fibre>& current = m.heads[0].layers[1].fibres;
  current.resize(2);
  for (unsigned f = 0; f < 2; ++f)
    for (unsigned k = 0; k < 7; ++k) current[f].push_back({double(f), double(k), 1});
  m.heads.push_back(newHead(m));
  m.heads[1].layers[0].fibres[0] = {{0, 0, 2}, {1, 0, 2}};
  auto editor = std::make_unique<MuscleEditor>();
  editor->takeMuscle(std::move(m));
  editor->selectHead(0);
  return editor;
}

std::size_t pointsIn(const std::vector<FibreRun>& runs) {
  std::size_t n = 0;
  for (const FibreRun& r : runs) n += r.count;
  return n;
}

TEST(DragDetail, WithinTheWholeLimitEveryFibreIsDrawnAsItIs) {
  const auto editor = muscle(10, 20);
  const std::vector<FibreRun> visible = visibleFibres(*editor);
  const DragDetail d = dragDetail(visible, {pointsIn(visible), pointsIn(visible)});
  EXPECT_FALSE(d.thinned);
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
      ASSERT_EQ(r.count, v.count);
      for (std::size_t k = 0; k < r.count; ++k) EXPECT_EQ(r.points[k], v.points[k]);
      continue;
    }
    ASSERT_GE(r.count, 2u);
    for (std::size_t k = 0; k + 1 < r.count; ++k) EXPECT_EQ(r.points[k], v.points[k * d.step]);
    EXPECT_EQ(r.points[r.count - 1], v.points[v.count - 1]);
    EXPECT_LT((r.count - 2) * d.step, v.count - 1);
  }
}

TEST(DragDetail, AboveTheBudgetOtherFibresAreThinnedToItAndKeepTheirEnds) {
  const auto editor = muscle(100, 50);  // 5000 points in other fibres, 14 in the current layer
  const std::vector<FibreRun> visible = visibleFibres(*editor);
  for (std::size_t budget : {4000u, 1000u, 514u}) {
    SCOPED_TRACE(budget);
    const DragDetail d = dragDetail(visible, {0, budget});
    EXPECT_GE(d.step, 2u);
    expectThinned(visible, d);
    EXPECT_LE(pointsIn(d.runs), budget + 2 * visible.size());  // each fibre's last point
    EXPECT_GE(pointsIn(d.runs), budget / 2);                   // and not much thinner
  }
}

// a thinned muscle goes to the renderer as one batch of segments: each run's points in
// order with its colour, each segment between neighbours of one fibre, none across two
TEST(DragDetail, AThinnedMuscleIsOneBatchOfSegmentsWithinFibres) {
  const auto editor = muscle(20, 9);
  const std::vector<FibreRun> visible = visibleFibres(*editor);
  const DragDetail within = dragDetail(visible, {pointsIn(visible), pointsIn(visible)});
  EXPECT_TRUE(within.segments.empty());  // drawn as it is, points and all
  const DragDetail d = dragDetail(visible, {0, 60});
  ASSERT_TRUE(d.thinned);
  ASSERT_EQ(d.vertices.size(), 3 * pointsIn(d.runs));
  ASSERT_EQ(d.colours.size(), d.vertices.size());
  std::size_t v = 0, segments = 0;
  for (const FibreRun& r : d.runs) {
    const Rgb c = segmentColour(r.role);
    for (std::size_t k = 0; k < r.count; ++k, ++v) {
      EXPECT_EQ(d.vertices[3 * v + 1], float(r.points[k].y));
      EXPECT_EQ(d.colours[3 * v + 2], c.b);
      if (k == 0) continue;
      ASSERT_LT(2 * segments + 1, d.segments.size());
      EXPECT_EQ(d.segments[2 * segments], v - 1);
      EXPECT_EQ(d.segments[2 * segments + 1], v);
      ++segments;
    }
  }
  EXPECT_EQ(d.segments.size(), 2 * segments);
}

TEST(DragDetail, ACurrentLayerOverTheBudgetLeavesTheOthersTheirEnds) {
  const auto editor = muscle(30, 9);
  const std::vector<FibreRun> visible = visibleFibres(*editor);
  const DragDetail d = dragDetail(visible, {0, 10});  // the current layer alone holds 14
  expectThinned(visible, d);
  for (const FibreRun& r : d.runs)
    EXPECT_TRUE(r.role != FibreRole::currentHead || r.count == 2) << r.fibre;
}
}  // namespace

namespace {
// a muscle whose current layer is 40 arcs of 200 points, over 100 000 points in all
std::unique_ptr<MuscleEditor> arcs() {
  Muscle m;
  m.heads.push_back(newHead(m));
  std::vector<Fibre>& first = m.heads[0].layers[0].fibres;
  first.resize(1001);  // the last one left open, empty
  for (unsigned f = 0; f < 1000; ++f)
    for (unsigned k = 0; k < 100; ++k) first[f].push_back({double(f), double(k), 0});
  m.heads[0].layers.push_back(newLayer(m));
  std::vector<Fibre>& current = m.heads[0].layers[1].fibres;
  current.resize(40);
  for (unsigned f = 0; f < 40; ++f)
    for (unsigned k = 0; k < 200; ++k) {
      const double a = 0.01 * k + 0.1 * f;
      current[f].push_back({30 * std::cos(a), 5.0 + f, 30 * std::sin(a)});
    }
  auto editor = std::make_unique<MuscleEditor>();
  editor->takeMuscle(std::move(m));
  editor->selectFibre(7);
  return editor;
}

double toPolyline(Point3 p, const FibreRun& run) {
  double best = 1e300;
  for (std::size_t k = 0; k + 1 < run.count; ++k) {
    const Point3 a = run.points[k], ab = run.points[k + 1] - a, ap = p - a;
    const double t = std::clamp(dot(ap, ab) / dot(ab, ab), 0.0, 1.0);
    const Point3 d = ap - ab * t;
    best = std::min(best, std::sqrt(dot(d, d)));
  }
  return best;
}

// above the whole limit the current layer is drawn with fewer points but every fibre of
// it along its whole length, within the tolerance; the current fibre keeps every point
TEST(DragDetail, TheCurrentLayerIsSimplifiedWithinTheToleranceNotThinned) {
  const auto editor = arcs();
  const std::vector<FibreRun> visible = visibleFibres(*editor);
  DragLimits limits;
  limits.layerTolerance = 0.05;
  const DragDetail d = dragDetail(visible, limits);
  ASSERT_TRUE(d.thinned);
  ASSERT_EQ(d.runs.size(), visible.size());
  std::size_t layerBefore = 0, layerAfter = 0;
  for (std::size_t i = 0; i < visible.size(); ++i) {
    const FibreRun &v = visible[i], &r = d.runs[i];
    if (v.role == FibreRole::currentFibre) {
      EXPECT_EQ(r.points, v.points);
      EXPECT_EQ(r.count, v.count);
    }
    if (v.role != FibreRole::currentLayer) continue;
    SCOPED_TRACE(v.fibre);
    layerBefore += v.count, layerAfter += r.count;
    EXPECT_EQ(r.points[0], v.points[0]);
    EXPECT_EQ(r.points[r.count - 1], v.points[v.count - 1]);
    for (std::size_t k = 0; k < v.count; k += 7) EXPECT_LE(toPolyline(v.points[k], r), 0.05);
  }
  EXPECT_EQ(layerBefore, 39u * 200);
  // a 2-radian arc of radius 30 needs some 2 / (2 acos(1 - 0.05 / 30)) = 17 chords
  EXPECT_LT(layerAfter, 39u * 40);
  EXPECT_GT(layerAfter, 39u * 17);
}

// the tolerance is half a pixel's worth (kDragLayerPixels) where the layer comes nearest
// the eye: the pixel there from the view's height and angle
TEST(DragDetail, TheLayersToleranceIsAFractionOfAPixelWhereItComesNearest) {
  const auto editor = arcs();
  const LayerReach reach = layerReach(visibleFibres(*editor));
  // every current-layer point within the sphere, and the sphere no larger than the box
  // of the arcs (radius 30 about the y axis, y from 5 to 44) needs
  EXPECT_LE(reach.radius, std::sqrt(30.0 * 30 + 30 * 30 + 19.5 * 19.5) + 1e-9);
  for (const FibreRun& run : visibleFibres(*editor))
    if (run.role == FibreRole::currentLayer)
      for (std::size_t k = 0; k < run.count; ++k) {
        const Point3 d = run.points[k] - reach.centre;
        EXPECT_LE(std::sqrt(dot(d, d)), reach.radius + 1e-9);
      }

  Camera camera;
  camera.setAspect(640.0 / 480);
  camera.setLookAt(reach.centre + Point3{0, 0, 300}, reach.centre, {0, 1, 0});
  const double nearest = 300 - reach.radius;
  const double pixel = 2 * nearest * std::tan(camera.halfAngleY * 3.14159265358979 / 180) / 480;
  EXPECT_NEAR(layerTolerance(reach, camera, 480), kDragLayerPixels * pixel, 1e-12);
  EXPECT_NEAR(layerTolerance(reach, camera, 960), kDragLayerPixels * pixel / 2, 1e-12);
  // the eye within the layer's reach: nothing left out
  camera.setLookAt(reach.centre + Point3{0, 0, reach.radius / 2}, reach.centre, {0, 1, 0});
  EXPECT_EQ(layerTolerance(reach, camera, 480), 0);
  EXPECT_EQ(layerTolerance(reach, camera, 0), 0);
}
}  // namespace
