/*
 * Scans each streamline's points, mapped into the requested space, for the first coordinate beyond
 * kSinglePrecisionLimitMm or not finite, and describes it with one-based numbers; an empty result
 * means every coordinate fits.
 */
#include "files/single_precision.h"

#include <cmath>
#include <cstdio>

std::string firstCoordinateBeyondSingle(const Muscle& muscle, PointSpace space) {
  std::string found;
  forEachStreamline(muscle, [&](unsigned h, unsigned l, unsigned f, const ReferencePoints& frame,
                                const Fibre& fibre) {
    // The found.empty() tests stop every loop once a coordinate is reported, so later fibres are
    // still visited but read nothing.
    for (std::size_t k = 0; k < fibre.size() && found.empty(); ++k) {
      const Point3 p = pointInSpace(space, frame, fibre[k]);
      const double values[3] = {p.x, p.y, p.z};
      for (int a = 0; a < 3 && found.empty(); ++a) {
        // not finite is beyond too (a negated comparison catches NaN)
        if (!(std::fabs(values[a]) <= kSinglePrecisionLimitMm)) {
          char text[160];
          std::snprintf(text, sizeof text, "head %u, layer %u, fibre %u, point %zu: %c = %g mm",
                        h + 1, l + 1, f + 1, k + 1, "xyz"[a], values[a]);
          found = text;
        }
      }
    }
  });
  return found;
}
