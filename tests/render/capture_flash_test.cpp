// the capture ring: where it lands (against the tests' own projection), and how it grows
// and fades, the same in pixels at any zoom
#include "render/capture_flash.h"

#include <gtest/gtest.h>

#include "tests/support/screen_pixels.h"

TEST(CaptureFlash, RingSitsOnThePointAtAnyZoomAndFades) {
  const auto t0 = std::chrono::steady_clock::now();
  const CaptureFlash flash{{40, 20, -60}, t0, false};
  for (double distance : {5.0, 150.0, 900.0}) {
    SCOPED_TRACE(distance);
    Camera camera;
    camera.setAspect(640.0 / 480.0);
    camera.setLookAt(flash.at + Point3{distance, distance, distance}, flash.at, {0, 1, 0});
    const auto ring = flashRing(flash, camera, 640, 480, t0);
    ASSERT_TRUE(ring);
    const WindowPoint expected = projectToWindow(camera, flash.at, 640, 480);
    EXPECT_NEAR(ring->x, expected.x, 1.0);
    EXPECT_NEAR(480 - 1 - ring->y, expected.y, 1.0);  // the tests count y from the top
    EXPECT_FLOAT_EQ(ring->radius, 8);
    EXPECT_FLOAT_EQ(ring->alpha, 1);

    const auto later = flashRing(flash, camera, 640, 480, t0 + kFlashFor / 2);
    ASSERT_TRUE(later);
    EXPECT_GT(later->radius, ring->radius);
    EXPECT_NEAR(later->alpha, 0.5, 1e-6);
    EXPECT_FALSE(flashRing(flash, camera, 640, 480, t0 + kFlashFor));
  }
  // a point behind the eye has no ring
  Camera camera;
  camera.setLookAt({0, 0, 100}, {0, 0, 0}, {0, 1, 0});
  EXPECT_FALSE(flashRing({{0, 0, 200}, t0, false}, camera, 640, 480, t0));
}
