/*
 * Cuts down what is drawn while the view is dragged. Below limits.whole every run is kept as it
 * is. Otherwise the current layer goes through simplifyFibre, the current fibre stays whole and
 * other runs keep every step-th point, all copied into kept, then batch builds vertex, colour and
 * segment arrays. layerTolerance turns kDragLayerPixels into millimetres for the layer.
 */
#include "render/drag_detail.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/units.h"
#include "render/simplify_fibre.h"

namespace {
void thinEvery(const FibreRun& run, std::size_t step, std::vector<Point3>& kept) {
  for (std::size_t k = 0; k < run.count; k += step) kept.push_back(run.points[k]);
  // The last point is always kept: count 10 at step 4 keeps 0, 4, 8 and 9, while count 9 keeps 0,
  // 4 and 8. The count must be above zero.
  if ((run.count - 1) % step != 0) kept.push_back(run.points[run.count - 1]);
}

// one batch of segments: every run's points with its colour, a segment between neighbours
void batch(DragDetail& out) {
  std::size_t vertices = 0;
  for (const FibreRun& run : out.runs) vertices += run.count;
  out.vertices.reserve(3 * vertices);
  out.colours.reserve(3 * vertices);
  out.segments.reserve(2 * vertices);
  for (const FibreRun& run : out.runs) {
    // This is the index of the run's first vertex, at three floats per vertex, so segment ends are
    // numbered across all runs.
    const unsigned first = unsigned(out.vertices.size() / 3);
    const Rgb c = segmentColour(run.role);
    for (std::size_t k = 0; k < run.count; ++k) {
      const Point3& p = run.points[k];
      out.vertices.insert(out.vertices.end(), {float(p.x), float(p.y), float(p.z)});
      out.colours.insert(out.colours.end(), {c.r, c.g, c.b});
      if (k > 0)
        out.segments.insert(out.segments.end(), {first + unsigned(k) - 1, first + unsigned(k)});
    }
  }
}
}  // namespace

DragDetail dragDetail(const std::vector<FibreRun>& visible, const DragLimits& limits) {
  DragDetail out;
  std::size_t all = 0;
  for (const FibreRun& run : visible) all += run.count;
  if (all <= limits.whole) {
    out.runs = visible;
    // Unthinned, the runs keep pointing at the caller's points and no batch is built.
    return out;
  }
  out.thinned = true;
  out.runs = visible;

  // where each run's own points lie in kept (first, count); the runs point there once
  // kept has stopped growing
  constexpr std::size_t kOwn = ~std::size_t(0);
  std::vector<std::pair<std::size_t, std::size_t>> spans(visible.size(), {kOwn, 0});

  // the current layer first, so the others know what it leaves of the budget
  std::size_t whole = 0, rest = 0;
  for (std::size_t i = 0; i < visible.size(); ++i) {
    const FibreRun& run = visible[i];
    if (run.role == FibreRole::currentLayer) {
      spans[i].first = out.kept.size();
      simplifyFibre(run.points, run.count, limits.layerTolerance, out.kept);
      spans[i].second = out.kept.size() - spans[i].first;
    } else if (run.role == FibreRole::currentFibre) {
      whole += run.count;
    } else {
      rest += run.count;
    }
  }
  // whole is the part of the budget that the current fibre and the simplified layer take.
  whole += out.kept.size();

  // what the current layer leaves of the budget goes to the others evenly; when it leaves
  // nothing, they keep only their ends
  const std::size_t room = limits.budget > whole ? limits.budget - whole : 0;
  // This is the ceiling of rest over room: rest 10000 and room 2500 give step 4. With no room the
  // step is rest itself, at least any run's count, so each run keeps only its first and last
  // points.
  out.step = room == 0 ? rest : (rest + room - 1) / room;
  if (out.step < 1) out.step = 1;
  for (std::size_t i = 0; i < visible.size(); ++i) {
    const FibreRun& run = visible[i];
    const bool others = run.role != FibreRole::currentLayer && run.role != FibreRole::currentFibre;
    // Runs of two points or fewer, and every run at step 1, keep their own points.
    if (!others || run.count <= 2 || out.step == 1) continue;
    spans[i].first = out.kept.size();
    thinEvery(run, out.step, out.kept);
    spans[i].second = out.kept.size() - spans[i].first;
  }

  for (std::size_t i = 0; i < visible.size(); ++i)
    if (spans[i].first != kOwn) {
      // Pointers are taken only now, since growing kept may have moved its storage.
      out.runs[i].points = out.kept.data() + spans[i].first;
      out.runs[i].count = spans[i].second;
    }
  batch(out);
  return out;
}

LayerReach layerReach(const std::vector<FibreRun>& visible) {
  // the middle of the points' box, and the farthest point from it
  Point3 lo{0, 0, 0}, hi{0, 0, 0};
  bool any = false;
  for (const FibreRun& run : visible) {
    if (run.role != FibreRole::currentLayer) continue;
    for (std::size_t k = 0; k < run.count; ++k) {
      const Point3& p = run.points[k];
      if (!any) lo = hi = p, any = true;
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
  }
  LayerReach reach;
  if (!any) return reach;
  // This is the centre of the bounding box; the radius is the largest distance from it, so every
  // layer point lies within that sphere.
  reach.centre = lo + (hi - lo) * 0.5;
  double farthest = 0;
  for (const FibreRun& run : visible) {
    if (run.role != FibreRole::currentLayer) continue;
    for (std::size_t k = 0; k < run.count; ++k) {
      const Point3 d = run.points[k] - reach.centre;
      farthest = std::max(farthest, dot(d, d));
    }
  }
  reach.radius = std::sqrt(farthest);
  return reach;
}

double layerTolerance(const LayerReach& reach, const Camera& camera, int heightPixels) {
  if (heightPixels <= 0) return 0;
  const Point3 toCentre = reach.centre - camera.eye;
  // This is the closest any layer point can be to the eye.
  const double nearest = std::sqrt(dot(toCentre, toCentre)) - reach.radius;
  // When the sphere reaches within the near distance of the eye, or holds it, the tolerance is 0.
  if (!(nearest > camera.nearDistance)) return 0;
  return kDragLayerPixels * camera.pixelSize(nearest, heightPixels);
}
