#pragma once
// the mark of a capture: a ring around the point just taken that grows and fades for a
// moment, the same size in pixels at any zoom, so the operator sees the capture at a
// glance from the specimen.
#include <chrono>
#include <optional>

#include "model/muscle/point3.h"
#include "render/camera.h"

constexpr std::chrono::milliseconds kFlashFor{900};

struct CaptureFlash {
  Point3 at;  // in the scene's coordinates (as the fibres are drawn)
  std::chrono::steady_clock::time_point when;
  bool fibreFinished = false;  // a finished fibre rings in another colour
};

struct FlashRing {
  float x, y;    // window pixels, y up
  float radius;  // pixels
  float alpha;   // 1 when new, fading to 0
  bool fibreFinished;
};

// window pixels (y up) of a scene point; nullopt when it lies behind the eye
std::optional<FlashRing> sceneToWindow(const Camera& camera, Point3 p, int width, int height);

// the ring to draw now; nullopt once the flash is over or the point is behind the eye
std::optional<FlashRing> flashRing(const CaptureFlash& flash, const Camera& camera, int width,
                                   int height, std::chrono::steady_clock::time_point now);
