#include "tools/virtual_arm/layer_frame.h"

#include <cmath>

namespace {
// below this a direction (mm) is taken as no direction at all
constexpr double kTooShort = 1e-6;

double norm(Point3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
}  // namespace

Point3 layerPointToModel(const ReferencePoints& r, Point3 q) {
  // the first axis along O->A; the second against the normal of the plane O, A, C; the
  // third completes a right-handed set and lies in that plane on C's side
  const Point3 toA = r[0] - r[1], toC = r[2] - r[1];
  const double lengthA = norm(toA);
  if (!(lengthA > kTooShort)) return q;
  const Point3 normal = cross(toA, toC);
  // the normal's length over |OA| is C's distance from the first axis
  const double lengthN = norm(normal);
  if (!(lengthN / lengthA > kTooShort)) return q;
  const Point3 first = toA * (1 / lengthA);
  const Point3 second = normal * (-1 / lengthN);
  const Point3 third = cross(first, second);
  return r[1] + first * q.x + second * q.y + third * q.z;
}
