#include "render/drag_detail.h"

#include <algorithm>
#include <cmath>

#include "model/units.h"
#include "render/simplify_fibre.h"

namespace {
// the points of a fibre of n points thinned to every step-th, its last one always
std::size_t thinnedCount(std::size_t n, std::size_t step) {
  if (n <= 2) return n;
  const std::size_t every = (n - 1) / step + 1;  // indices 0, step, 2 step, ...
  return (n - 1) % step == 0 ? every : every + 1;
}

void thinEvery(const FibreRun& run, std::size_t step, std::vector<Point3>& kept) {
  for (std::size_t k = 0; k < run.count; k += step) kept.push_back(run.points[k]);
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
    return out;
  }
  out.thinned = true;

  // the current layer first, so the others know what it leaves of the budget. kept only
  // grows by what was counted for it, so the runs may point into it as it fills
  std::vector<Point3> layer;
  std::vector<std::size_t> layerEnds;  // where each current-layer run ends in layer
  std::size_t rest = 0;
  for (const FibreRun& run : visible) {
    if (run.role == FibreRole::currentLayer)
      simplifyFibre(run.points, run.count, limits.layerTolerance, layer);
    else if (run.role != FibreRole::currentFibre)
      rest += run.count;
    if (run.role == FibreRole::currentLayer) layerEnds.push_back(layer.size());
  }
  std::size_t whole = layer.size();
  for (const FibreRun& run : visible)
    if (run.role == FibreRole::currentFibre) whole += run.count;

  // what the current layer leaves of the budget goes to the others evenly; when it leaves
  // nothing, they keep only their ends
  const std::size_t room = limits.budget > whole ? limits.budget - whole : 0;
  out.step = room == 0 ? rest : (rest + room - 1) / room;
  if (out.step < 1) out.step = 1;

  std::size_t total = layer.size();
  for (const FibreRun& run : visible)
    if (run.role != FibreRole::currentLayer && run.role != FibreRole::currentFibre)
      total += thinnedCount(run.count, out.step);
  out.kept.reserve(total);  // the runs point into it: it never moves once filled
  out.runs.reserve(visible.size());
  std::size_t layerRun = 0;
  for (const FibreRun& run : visible) {
    FibreRun thin = run;
    const std::size_t first = out.kept.size();
    if (run.role == FibreRole::currentFibre) {
      out.runs.push_back(run);
      continue;
    }
    if (run.role == FibreRole::currentLayer) {
      const std::size_t from = layerRun == 0 ? 0 : layerEnds[layerRun - 1];
      out.kept.insert(out.kept.end(), layer.begin() + long(from),
                      layer.begin() + long(layerEnds[layerRun]));
      ++layerRun;
    } else if (run.count <= 2 || out.step == 1) {
      out.runs.push_back(run);
      continue;
    } else {
      thinEvery(run, out.step, out.kept);
    }
    thin.points = out.kept.data() + first;
    thin.count = out.kept.size() - first;
    out.runs.push_back(thin);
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
  const double nearest = std::sqrt(dot(toCentre, toCentre)) - reach.radius;
  if (!(nearest > camera.nearDistance)) return 0;
  return kDragLayerPixels * camera.pixelSize(nearest, heightPixels);
}
