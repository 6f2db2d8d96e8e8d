/*
 * Places a fading ring on a captured point. sceneToWindow projects the point as applyView's
 * matrices would, and flashRing scales radius and opacity by the flash's age.
 */
#include "render/capture_flash.h"

#include <cmath>

#include "model/units.h"

namespace {
constexpr float kStartRadius = 8;
constexpr float kGrowth = 16;

Point3 normalised(Point3 v) {
  const double n = length(v);
  return n > 0 ? Point3{v.x / n, v.y / n, v.z / n} : v;
}
}  // namespace

// the camera's own perspective and look-at, worked out as the GL layer loads them
std::optional<FlashRing> sceneToWindow(const Camera& camera, Point3 p, int width, int height) {
  const Point3 f = normalised(camera.target - camera.eye);
  const Point3 s = normalised(cross(f, camera.up));
  const Point3 u = cross(s, f);
  const Point3 d = p - camera.eye;
  const double depth = dot(d, f);
  // Anything not beyond the near plane is refused, which covers points behind the eye.
  if (depth <= camera.nearDistance) return std::nullopt;
  const double focal = 1.0 / std::tan(camera.halfAngleY * kPi / 180.0);
  const double ndcX = focal / camera.aspect * dot(d, s) / depth;
  const double ndcY = focal * dot(d, u) / depth;
  // A point on the line of sight lands at the window's centre, (width/2, height/2).
  return FlashRing{float((ndcX + 1) / 2 * width), float((ndcY + 1) / 2 * height), 0, 1, false};
}

std::optional<FlashRing> flashRing(const CaptureFlash& flash, const Camera& camera, int width,
                                   int height, std::chrono::steady_clock::time_point now) {
  const auto age = now - flash.when;
  // A flash stamped after now draws nothing, as does one kFlashFor old or older.
  if (age < std::chrono::steady_clock::duration::zero() || age >= kFlashFor) return std::nullopt;
  std::optional<FlashRing> ring = sceneToWindow(camera, flash.at, width, height);
  if (!ring) return ring;
  const float t = float(std::chrono::duration<double>(age) / kFlashFor);
  // At 450 ms t is 0.5, giving a radius of 16 pixels and an alpha of 0.5.
  ring->radius = kStartRadius + kGrowth * t;
  ring->alpha = 1 - t;
  ring->fibreFinished = flash.fibreFinished;
  return ring;
}
