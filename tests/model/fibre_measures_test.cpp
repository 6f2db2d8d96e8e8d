// fibre figures on shapes with known answers: a straight line, a right angle, a circular
// arc and a helix, plus the fibres too short to measure.
#include "model/fibre_measures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = 180 / kPi;

// n + 1 points on an arc of radius r through `angle` radians, in the x-y plane
Fibre arc(double r, double angle, int n) {
  Fibre f;
  for (int i = 0; i <= n; ++i) {
    const double t = angle * i / n;
    f.push_back({r * std::cos(t), r * std::sin(t), 0});
  }
  return f;
}
}  // namespace

TEST(FibreMeasures, StraightLineIsStraightWithNoTurn) {
  const Fibre line{{0, 0, 0}, {1, 2, 2}, {2, 4, 4}, {3, 6, 6}};
  const FibreMeasures m = measureFibre(line);
  ASSERT_TRUE(m.measured);
  EXPECT_EQ(m.points, 4u);
  EXPECT_DOUBLE_EQ(m.length, 9);
  EXPECT_DOUBLE_EQ(fibreLength(line), 9);
  EXPECT_DOUBLE_EQ(m.chord, 9);
  EXPECT_DOUBLE_EQ(m.straightness, 1);
  EXPECT_NEAR(m.curvature, 0, 1e-9);
  EXPECT_FALSE(m.hasPennation);
}

TEST(FibreMeasures, RightAngleTurnsNinetyDegreesOverItsLength) {
  const Fibre corner{{0, 0, 0}, {3, 0, 0}, {3, 4, 0}};
  const FibreMeasures m = measureFibre(corner);
  EXPECT_DOUBLE_EQ(m.length, 7);
  EXPECT_DOUBLE_EQ(m.chord, 5);
  EXPECT_DOUBLE_EQ(m.straightness, 5.0 / 7);
  EXPECT_NEAR(m.curvature, 90.0 / 7, 1e-12);
}

TEST(FibreMeasures, CircularArcTurnsByItsAngleOverRadius) {
  // a polyline of n chords turns (n-1)/n of the arc's angle over n chords of the circle
  const double r = 40, angle = kPi / 2;
  const int n = 200;
  const FibreMeasures m = measureFibre(arc(r, angle, n));
  const double chordStep = 2 * r * std::sin(angle / (2 * n));
  EXPECT_NEAR(m.length, n * chordStep, 1e-9);
  EXPECT_NEAR(m.chord, r * std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(m.curvature, (n - 1) * angle / n * kDeg / (n * chordStep), 1e-9);
  // and in the limit, one radian per radius
  EXPECT_NEAR(m.curvature, kDeg / r, 0.01 * kDeg / r);
}

TEST(FibreMeasures, HelixCurvatureIsRadiusOverRadiusSquaredPlusPitchSquared) {
  const double r = 5, c = 2;  // radius and rise per radian
  Fibre helix;
  const int n = 4000;
  for (int i = 0; i <= n; ++i) {
    const double t = 4 * kPi * i / n;
    helix.push_back({r * std::cos(t), r * std::sin(t), c * t});
  }
  const FibreMeasures m = measureFibre(helix);
  EXPECT_NEAR(m.length, 4 * kPi * std::hypot(r, c), 1e-3);
  EXPECT_NEAR(m.curvature, r / (r * r + c * c) * kDeg, 0.005 * r / (r * r + c * c) * kDeg);
}

TEST(FibreMeasures, PennationIsTheChordsAngleToTheLineFoldedIntoNinetyDegrees) {
  const Fibre fibre{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}};
  const struct {
    LineOfAction line;
    double degrees;
  } cases[] = {
      {{{0, 0, 0}, {1, 0, 0}}, 45},
      {{{5, 5, 5}, {4, 5, 5}}, 45},  // the line's direction does not matter
      {{{0, 0, 0}, {0, 0, 1}}, 90},
      {{{0, 0, 0}, {-3, -3, 0}}, 0},
      {{{0, 0, 0}, {std::sqrt(3.0), 1, 0}}, 15},
  };
  for (const auto& c : cases) {
    const FibreMeasures m = measureFibre(fibre, &c.line);
    ASSERT_TRUE(m.hasPennation);
    EXPECT_NEAR(m.pennation, c.degrees, 1e-9);
  }
}

TEST(FibreMeasures, FibresTooShortOrWithoutDirectionTakeNoPart) {
  const LineOfAction x{{0, 0, 0}, {1, 0, 0}};
  EXPECT_FALSE(measureFibre({}, &x).measured);
  EXPECT_FALSE(measureFibre({{1, 2, 3}}, &x).measured);
  EXPECT_EQ(measureFibre({{1, 2, 3}}).points, 1u);
  EXPECT_FALSE(measureFibre({{1, 2, 3}, {1, 2, 3}}, &x).measured);  // a double press only
  // a double press adds no length and no turn
  const FibreMeasures doubled = measureFibre({{0, 0, 0}, {3, 0, 0}, {3, 0, 0}, {6, 0, 0}});
  EXPECT_DOUBLE_EQ(doubled.length, 6);
  EXPECT_NEAR(doubled.curvature, 0, 1e-12);
  // a closed loop has no chord direction, so no pennation
  const FibreMeasures loop = measureFibre({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, &x);
  EXPECT_TRUE(loop.measured);
  EXPECT_FALSE(loop.hasPennation);
  EXPECT_DOUBLE_EQ(loop.straightness, 0);
}
