#include "render/simplify_fibre.h"

#include <utility>

namespace {
// squared distance from p to the segment ab
double distance2(Point3 p, Point3 a, Point3 b) {
  const Point3 ab = b - a, ap = p - a;
  const double l2 = dot(ab, ab);
  double t = l2 > 0 ? dot(ap, ab) / l2 : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  const Point3 d = ap - ab * t;
  return dot(d, d);
}
}  // namespace

void simplifyFibre(const Point3* points, std::size_t count, double tolerance,
                   std::vector<Point3>& out) {
  if (count <= 2 || !(tolerance > 0)) {
    out.insert(out.end(), points, points + count);
    return;
  }
  // spans still to split, kept on a stack of our own: a long fibre would be too deep for
  // recursion
  std::vector<char> keep(count, 0);
  keep[0] = keep[count - 1] = 1;
  std::vector<std::pair<std::size_t, std::size_t>> spans{{0, count - 1}};
  const double limit = tolerance * tolerance;
  while (!spans.empty()) {
    const auto [first, last] = spans.back();
    spans.pop_back();
    double worst = limit;
    std::size_t at = first;
    for (std::size_t k = first + 1; k < last; ++k) {
      const double d = distance2(points[k], points[first], points[last]);
      if (d > worst) worst = d, at = k;
    }
    if (at == first) continue;  // every point of the span within tolerance
    keep[at] = 1;
    spans.push_back({first, at});
    spans.push_back({at, last});
  }
  for (std::size_t k = 0; k < count; ++k)
    if (keep[k]) out.push_back(points[k]);
}
