// a fibre's line with fewer points: ends kept, order kept, every left-out point within
// the tolerance of the line drawn, and no more points than the curve needs
#include "render/simplify_fibre.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {
double toSegment(Point3 p, Point3 a, Point3 b) {
  const Point3 ab = b - a, ap = p - a;
  const double l2 = dot(ab, ab);
  const double t = l2 > 0 ? std::clamp(dot(ap, ab) / l2, 0.0, 1.0) : 0;
  const Point3 d = ap - ab * t;
  return std::sqrt(dot(d, d));
}

// kept is a subsequence of points with both ends, and every point of points lies within
// tolerance of the kept segment that spans it
void expectWithin(const std::vector<Point3>& points, const std::vector<Point3>& kept,
                  double tolerance) {
  ASSERT_GE(kept.size(), std::min<std::size_t>(points.size(), 2));
  EXPECT_EQ(kept.front(), points.front());
  EXPECT_EQ(kept.back(), points.back());
  std::size_t at = 0;  // the index in points of kept[j]
  for (std::size_t j = 0; j + 1 < kept.size(); ++j) {
    while (at < points.size() && !(points[at] == kept[j])) ++at;
    ASSERT_LT(at, points.size()) << "kept point " << j << " is not in order";
    std::size_t next = at + 1;
    while (next < points.size() && !(points[next] == kept[j + 1])) {
      EXPECT_LE(toSegment(points[next], kept[j], kept[j + 1]), tolerance) << next;
      ++next;
    }
    ASSERT_LT(next, points.size());
    at = next;
  }
}

std::vector<Point3> arc(std::size_t n, double radius, double angle) {
  std::vector<Point3> p;
  for (std::size_t k = 0; k < n; ++k) {
    const double a = angle * double(k) / double(n - 1);
    p.push_back({radius * std::cos(a), 3.0, radius * std::sin(a)});
  }
  return p;
}

TEST(SimplifyFibre, KeepsTheLineWithinTheToleranceWithFewerPoints) {
  constexpr double kPi = 3.14159265358979323846;
  std::vector<Point3> straight, spiral;
  for (int k = 0; k < 50; ++k) straight.push_back({1.5 * k, 2.0 - k, 0.25 * k});
  for (int k = 0; k < 200000; ++k) {  // long: no recursion deep enough to overflow
    const double t = k / 200000.0;
    spiral.push_back({40 * t * std::cos(60 * t), 10 * t, 40 * t * std::sin(60 * t)});
  }
  // a half circle of radius 50 at tolerance 0.1: a chord may span at most
  // 2 acos(1 - 0.1 / 50) = 0.1265 rad of it, so at least 25 chords are needed
  const double chord = 2 * std::acos(1 - 0.1 / 50);
  const std::size_t fewest = std::size_t(std::ceil(kPi / chord));
  struct Case {
    const char* name;
    std::vector<Point3> points;
    double tolerance;
    std::size_t atLeast, atMost;
  } cases[] = {
      {"straight", straight, 0.01, 2, 2},
      {"half circle", arc(1000, 50, kPi), 0.1, fewest + 1, 2 * fewest + 1},
      {"a tolerance of zero keeps every point", arc(40, 50, kPi), 0, 40, 40},
      {"two points", {{0, 0, 0}, {1, 1, 1}}, 5, 2, 2},
      {"one point", {{4, 5, 6}}, 5, 1, 1},
      {"a point repeated", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {2, 1, 1}}, 0.1, 2, 2},
      {"a spiral of 200 000 points", spiral, 0.05, 200, 20000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Point3> kept{{-9, -9, -9}};  // appended to, not replaced
    simplifyFibre(c.points.data(), c.points.size(), c.tolerance, kept);
    ASSERT_EQ(kept.front(), (Point3{-9, -9, -9}));
    kept.erase(kept.begin());
    EXPECT_GE(kept.size(), c.atLeast);
    EXPECT_LE(kept.size(), c.atMost);
    expectWithin(c.points, kept, c.tolerance);
  }
}
}  // namespace
