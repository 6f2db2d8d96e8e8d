/*
 * Computes the camera framing for the drawn fibres: their axis-aligned bounding box, its centre, a
 * radius of half its diagonal but at least kLeastRadius, and the distance at which that sphere,
 * with kMargin around it, fits the narrower half-angle.
 */
#include "render/view_fit.h"

#include <algorithm>
#include <cmath>

#include "model/units.h"
#include "render/camera.h"
#include "render/scene.h"

namespace {
// room around the muscle, and the least radius (one point alone still gets a view)
constexpr double kMargin = 1.1;
constexpr double kLeastRadius = 20;  // mm
}  // namespace

std::optional<ViewFit> fitMuscle(const MuscleEditor& editor, const Camera& camera) {
  bool any = false;
  Point3 lo, hi;
  for (const FibreRun& run : visibleFibres(editor))
    for (std::size_t i = 0; i < run.count; ++i) {
      const Point3 p = run.points[i];
      // The first point seeds both corners, so the box holds only drawn points.
      if (!any) lo = hi = p;
      any = true;
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
  if (!any) return std::nullopt;
  ViewFit fit;
  fit.centre = (lo + hi) * 0.5;
  fit.radius = std::max(kLeastRadius, length(hi - lo) / 2);
  // Degrees to radians.
  const double half = std::min(camera.halfAngleX, camera.halfAngleY) * kPi / 180;
  // For a single point the radius is 20 mm; at a 35-degree half-angle the distance is 1.1 × 20 /
  // sin 35° ≈ 38.4 mm.
  fit.distance = kMargin * fit.radius / std::sin(half);
  return fit;
}
