// camera arithmetic: projection angles, orbit, pan, zoom and the degenerate guards
#include "render/camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
Camera startUpCamera() {
  Camera c;
  c.setLookAt({150, 150, 150}, {0, 0, 0}, {0, 1, 0});
  c.setAspect(1.0);
  c.setClipping(0.001, 1000.0);
  return c;
}

void expectNear(Point3 p, double x, double y, double z, double eps = 1e-9) {
  EXPECT_NEAR(p.x, x, eps);
  EXPECT_NEAR(p.y, y, eps);
  EXPECT_NEAR(p.z, z, eps);
}

bool finite(const Camera& c) {
  for (Point3 p : {c.eye, c.target, c.up})
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  return true;
}

TEST(Camera, VerticalAngleFollowsTheAspect) {
  Camera c = startUpCamera();
  EXPECT_DOUBLE_EQ(c.halfAngleY, 35);
  c.setAspect(640.0 / 480.0);
  EXPECT_NEAR(2 * c.halfAngleY, 55.413, 5e-4);
  EXPECT_NEAR(length(c.target - c.eye), 259.808, 5e-4);
  c.setAspect(2);
  EXPECT_NEAR(c.halfAngleY, 19.295, 5e-4);
  EXPECT_DOUBLE_EQ(c.halfAngleX, 35);
  c.setAspect(0);  // a window of zero height keeps the previous aspect
  EXPECT_DOUBLE_EQ(c.aspect, 2);
}

TEST(Camera, FullWidthOrbitTurnsHalfwayAroundY) {
  Camera c = startUpCamera();
  c.orbit(1.0, 0.0);
  expectNear(c.eye, -150, 150, -150);
  expectNear(c.target, 0, 0, 0);
}

TEST(Camera, VerticalOrbitKeepsUpPerpendicularToTheLineOfSight) {
  Camera c = startUpCamera();
  c.orbit(0.1, 0.2);
  EXPECT_NEAR(dot(c.up, c.target - c.eye), 0, 1e-9);
  EXPECT_NEAR(length(c.eye - c.target), std::sqrt(3.0) * 150, 1e-9);
}

TEST(Camera, PanMovesEyeAndTargetTogether) {
  Camera c = startUpCamera();
  const Point3 before = c.eye - c.target;
  c.pan(0.25, -0.5);
  expectNear(c.eye - c.target, before.x, before.y, before.z);
  EXPECT_GT(length(c.target), 1.0);
}

TEST(Camera, ZoomMovesTowardTheTargetAndPastIt) {
  Camera c = startUpCamera();
  const double d = length(c.target - c.eye);
  c.zoom(100);
  EXPECT_NEAR(length(c.target - c.eye), d - 100, 1e-9);
  Camera far = startUpCamera();
  far.zoom(2 * d);  // beyond the target: the eye lands on the far side
  expectNear(far.eye, -150, -150, -150, 1e-9);
  expectNear(far.target, 0, 0, 0);
}

TEST(Camera, DegenerateMovesAreIgnored) {
  Camera c = startUpCamera();
  c.setLookAt({0, 0, 0}, {0, 0, 0}, {0, 1, 0});  // eye on the target
  expectNear(c.eye, 150, 150, 150);
  c.setLookAt({0, 10, 0}, {0, 0, 0}, {0, 1, 0});  // up along the line of sight
  expectNear(c.eye, 150, 150, 150);
  c.zoom(length(c.target - c.eye));  // would land exactly on the target
  EXPECT_TRUE(finite(c));
  EXPECT_GT(length(c.target - c.eye), 1e-6);
  for (int i = 0; i < 100; ++i) c.orbit(0.37, 0.5);  // straight over the pole and on
  EXPECT_TRUE(finite(c));
}
}  // namespace
