#include "arm/accuracy_figures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;

// 25 points on the upper half of a sphere (the pole and rings at 60, 30 and 0 degrees of
// latitude, 8 each), the equator's alternately pushed out and in by `equator`, every
// point out by `bias`
std::vector<Point3d> hemisphere(Point3d c, double r, double bias, double equator) {
  std::vector<Point3d> pts{{c[0], c[1], c[2] + r + bias}};
  for (double lat : {60.0, 30.0, 0.0})
    for (int k = 0; k < 8; ++k) {
      const double radial = r + bias + (lat == 0 ? (k % 2 ? -equator : equator) : 0);
      const double phi = k * kPi / 4, theta = lat * kPi / 180;
      pts.push_back({c[0] + radial * std::cos(theta) * std::cos(phi),
                     c[1] + radial * std::cos(theta) * std::sin(phi),
                     c[2] + radial * std::sin(theta)});
    }
  return pts;
}
}  // namespace

TEST(SphereFigures, FormAndSizeOfPhantomSpheres) {
  const struct {
    double bias, equator, form, size;
  } cases[] = {{0, 0.02, 0.04, 0}, {0.05, 0, 0, 0.10}, {-0.03, 0.01, 0.02, -0.06}};
  for (const auto& k : cases) {
    const SphereFit f = fitSphere(hemisphere({120, -40, 300}, 12.7, k.bias, k.equator));
    ASSERT_TRUE(f.fitted);
    EXPECT_NEAR(f.form, k.form, 1e-5) << k.bias << " " << k.equator;
    EXPECT_NEAR(f.diameter - 25.4, k.size, 1e-5) << k.bias << " " << k.equator;
  }
}

TEST(SphereFigures, PointsOnOnePlaneAreNoSphere) {
  std::vector<Point3d> flat;
  for (int k = 0; k < 25; ++k) flat.push_back({double(k % 5), double(k / 5), 7});
  const SphereFit f = fitSphere(flat);
  EXPECT_FALSE(f.fitted);
  EXPECT_FALSE(f.reason.empty());
}

TEST(SinglePointFigures, FivePairsAboutTheirCentre) {
  // five pairs of points 0.05 mm either side of the centre, in five directions
  std::vector<Point3d> pts;
  const Point3d c{300, 10, -20};
  for (int k = 0; k < 5; ++k) {
    const double a = k * kPi / 5, e = 0.05;
    for (double s : {1.0, -1.0})
      pts.push_back({c[0] + s * e * std::cos(a), c[1] + s * e * std::sin(a), c[2]});
  }
  const SinglePointFigures f = singlePointFigures(pts);
  EXPECT_EQ(f.n, 10);
  EXPECT_NEAR(f.twoSigma, 0.10541, 5e-6);
  EXPECT_NEAR(f.deltaMax, 0.05, 1e-12);
  // pooled over two such places, each about its own mean: the same spread
  std::vector<Point3d> moved = pts;
  for (Point3d& p : moved) p[0] += 200;
  const SinglePointFigures both = pooledSinglePoint({pts, moved});
  EXPECT_NEAR(both.twoSigma, 2 * std::sqrt(20 * 0.0025 / 18), 1e-9);
}

TEST(LengthFigures, LargestKeepsItsSignAndTwoRms) {
  const LengthFigures f = lengthFigures({0.03, -0.05, 0.04});
  EXPECT_DOUBLE_EQ(f.largest, -0.05);
  EXPECT_NEAR(f.twoRms, 2 * std::sqrt((0.0009 + 0.0025 + 0.0016) / 3), 1e-12);
  EXPECT_EQ(lengthFigures({}).n, 0);
}
