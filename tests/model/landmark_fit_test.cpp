// layer frames fitted to every landmark, on simulated touches of known landmarks
#include "model/landmark_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "model/reference_frame.h"

namespace {
// a rigid motion: the layer frame placed somewhere in the arm's space
struct Motion {
  Point3 u, w, d, t;
  Point3 operator()(Point3 q) const { return t + u * q.x + w * q.y + d * q.z; }
};

Motion someMotion(std::mt19937& random) {
  std::uniform_real_distribution<double> angle(-3.14159, 3.14159);
  const double a = angle(random), b = angle(random) / 2, c = angle(random);
  const Point3 u{std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b)};
  Point3 h{-std::sin(a), std::cos(a), 0};
  const Point3 v = cross(u, h);
  const Point3 w = h * std::cos(c) + v * std::sin(c);
  return {u, w, cross(u, w), {100 * angle(random), 200, -50 * angle(random)}};
}

Point3 noisy(Point3 p, std::normal_distribution<double>& n, std::mt19937& r) {
  return {p.x + n(r), p.y + n(r), p.z + n(r)};
}

// landmarks 40 mm apart in the layer frame: reference points 1, 2 (the origin) and 3 of
// today's frame first, then one more
const std::vector<Point3> kLandmarks = {{40, 0, 0}, {0, 0, 0}, {0, 0, 40}, {20, 35, 20}};
}  // namespace

TEST(LandmarkFit, FourLandmarksPlaceAFarPointBetterThanThree) {
  std::mt19937 random(5);
  std::normal_distribution<double> noise(0, 0.2);
  const Point3 far{-60, 80, 20};  // about 100 mm from the landmarks
  double three = 0, four = 0;
  const int trials = 2000;
  for (int k = 0; k < trials; ++k) {
    const Motion m = someMotion(random);
    std::vector<Point3> touched;
    for (Point3 l : kLandmarks) touched.push_back(noisy(m(l), noise, random));
    // today's frame from the first three touches
    const ReferencePoints r{touched[0], touched[1], touched[2]};
    const double e3 = length(frameToModel(r, far) - m(far));
    const LandmarkFit fit = fitLandmarks(kLandmarks, touched);
    ASSERT_TRUE(fit.fitted);
    const double e4 = length(frameToModel(fit.frame, far) - m(far));
    three += e3 * e3, four += e4 * e4;
  }
  const double rms3 = std::sqrt(three / trials), rms4 = std::sqrt(four / trials);
  std::printf("error at 100 mm: three-point frame %.3f mm, four landmarks fitted %.3f mm\n", rms3,
              rms4);
  EXPECT_LE(rms4, 0.65 * rms3);
}

TEST(LandmarkFit, ExactTouchesGiveTheFrameAndNoError) {
  std::mt19937 random(9);
  const Motion m = someMotion(random);
  std::vector<Point3> touched;
  for (Point3 l : kLandmarks) touched.push_back(m(l));
  const LandmarkFit fit = fitLandmarks(kLandmarks, touched);
  ASSERT_TRUE(fit.fitted);
  EXPECT_LT(fit.fre, 1e-9);
  EXPECT_EQ(fit.outlier, -1);
  // the stored points give the fitted frame to the three-point reader
  const Point3 q{12, -7, 30};
  EXPECT_LT(length(expressInFrame(fit.frame, m(q)) - q), 1e-9);
}

TEST(LandmarkFit, ALandmarkDisplacedBy2mmIsNamed) {
  std::mt19937 random(3);
  std::normal_distribution<double> noise(0, 0.2);
  const std::vector<Point3> six = {{40, 0, 0},   {0, 0, 0},     {0, 0, 40},
                                   {20, 35, 20}, {-30, 10, 25}, {15, -20, 45}};
  // a displacement partly along what the others cannot pin down escapes now and then with
  // four landmarks; a well-touched set is named wrongly at most once in a hundred
  const struct {
    std::vector<Point3> landmarks;
    double share;
  } cases[] = {{kLandmarks, 0.85}, {six, 0.95}};
  for (const auto& [landmarks, share] : cases) {
    int named = 0, falseNames = 0, trials = 200;
    for (int k = 0; k < trials; ++k) {
      const Motion m = someMotion(random);
      const int off = k % int(landmarks.size());
      std::vector<Point3> touched;
      for (Point3 l : landmarks) touched.push_back(noisy(m(l), noise, random));
      touched[std::size_t(off)] = touched[std::size_t(off)] + m.u * 2.0;
      const LandmarkFit fit = fitLandmarks(landmarks, touched);
      ASSERT_TRUE(fit.fitted);
      EXPECT_TRUE(fit.outlier == -1 || fit.outlier == off);
      named += fit.outlier == off;
      // and none named when all are touched well
      for (std::size_t i = 0; i < landmarks.size(); ++i)
        touched[i] = noisy(m(landmarks[i]), noise, random);
      falseNames += fitLandmarks(landmarks, touched).outlier != -1;
    }
    std::printf("%zu landmarks: the displaced one named in %d of %d\n", landmarks.size(), named,
                trials);
    EXPECT_GE(named, share * trials);
    EXPECT_LE(falseNames, trials / 100);
  }
}

TEST(LandmarkFit, TooFewOrCollinearLandmarksAreNoFit) {
  EXPECT_FALSE(fitLandmarks({{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}).fitted);
  const std::vector<Point3> line = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
  EXPECT_FALSE(fitLandmarks(line, line).fitted);
  EXPECT_FALSE(fitLandmarks(kLandmarks, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).fitted);
}
