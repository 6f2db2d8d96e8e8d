#include "model/fibre_measures.h"

#include <algorithm>
#include <cmath>

#include "model/units.h"

namespace {

// the angle between two vectors of non-zero length, in radians; atan2 keeps it exact
// near 0 and near pi, where acos of a rounded cosine is not
double angleBetween(Point3 a, Point3 b) { return std::atan2(length(cross(a, b)), dot(a, b)); }
}  // namespace

double fibreLength(const Fibre& fibre) {
  double sum = 0;
  for (std::size_t i = 1; i < fibre.size(); ++i) sum += length(fibre[i] - fibre[i - 1]);
  return sum;
}

FibreMeasures measureFibre(const Fibre& fibre, const LineOfAction* line) {
  FibreMeasures m;
  m.points = fibre.size();
  if (fibre.size() < 2) return m;
  double turning = 0;
  Point3 previous{};
  bool hasPrevious = false;
  for (std::size_t i = 1; i < fibre.size(); ++i) {
    const Point3 segment = fibre[i] - fibre[i - 1];
    const double step = length(segment);
    if (step == 0) continue;
    m.length += step;
    if (hasPrevious) turning += angleBetween(previous, segment);
    previous = segment;
    hasPrevious = true;
  }
  if (!(m.length > 0)) return m;
  const Point3 chord = fibre.back() - fibre.front();
  m.chord = length(chord);
  // rounding can make a straight fibre's chord a hair longer than its path
  m.straightness = std::min(1.0, m.chord / m.length);
  m.curvature = turning * kDegreesPerRadian / m.length;
  m.measured = true;
  if (line && m.chord > 0) {
    const Point3 axis = line->to - line->from;
    if (length(axis) > 0) {
      const double a = angleBetween(chord, axis) * kDegreesPerRadian;
      m.pennation = a > 90 ? 180 - a : a;
      m.hasPennation = true;
    }
  }
  return m;
}
