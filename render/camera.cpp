/*
 * Moves the camera by checked steps. Each change builds the new eye, target or up, tests it with
 * isValidView, and applies it only when it passes.
 */
#include "render/camera.h"

#include <cmath>

#include "model/units.h"

namespace {
constexpr double kDegenerate = 1e-9;

bool finite(Point3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
Point3 unit(Point3 v) { return v * (1.0 / length(v)); }

// rodrigues: v turned by angle about the unit axis k, right-hand rule
Point3 rotateAbout(Point3 v, Point3 k, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return v * c + cross(k, v) * s + k * (dot(k, v) * (1 - c));
}

Point3 rotateAboutY(Point3 v, double alpha) {
  const double c = std::cos(alpha), s = std::sin(alpha);
  return {v.x * c + v.z * s, v.y, v.z * c - v.x * s};
}
}  // namespace

bool Camera::isValidView(Point3 eyeAt, Point3 targetAt, Point3 upDir) {
  if (!finite(eyeAt) || !finite(targetAt) || !finite(upDir)) return false;
  const Point3 d = targetAt - eyeAt;
  const double ld = length(d), lu = length(upDir);
  if (!(ld > kDegenerate) || !(lu > kDegenerate)) return false;
  // The cross product's length over both lengths is the sine of the angle between sight and up, so
  // the test does not depend on scale.
  return length(cross(d, upDir)) > kDegenerate * ld * lu;
}

void Camera::setLookAt(Point3 eyeAt, Point3 targetAt, Point3 upDir) {
  if (!isValidView(eyeAt, targetAt, upDir)) return;
  eye = eyeAt;
  target = targetAt;
  up = upDir;
}

void Camera::setAspect(double a) {
  if (!(a > 0) || !std::isfinite(a)) return;  // a window of zero height keeps the old aspect
  aspect = a;
  // The horizontal angle is kept and the vertical one narrows: halfAngleX 45° at aspect 2 gives
  // atan(1/2), about 26.6°.
  halfAngleY = std::atan(std::tan(halfAngleX * kPi / 180) / a) * 180 / kPi;
}

void Camera::setClipping(double nearD, double farD) {
  nearDistance = nearD;
  farDistance = farD;
}

double Camera::pixelSize(double depth, int heightPixels) const {
  return 2 * depth * std::tan(halfAngleY * kPi / 180) / heightPixels;
}

void Camera::zoom(double s) {
  const Point3 newEye = eye + unit(target - eye) * s;
  if (isValidView(newEye, target, up)) eye = newEye;
}

void Camera::pan(double a, double b) {
  const Point3 d = target - eye;
  const double dist = length(d);
  const Point3 u = unit(up);
  const Point3 l = unit(cross(up, d));
  // a and b are fractions of the view's height and width at the target's distance; l = up × d
  // points to the left.
  const Point3 m = u * (2 * dist * std::tan(halfAngleY * kPi / 180) * a) +
                   l * (2 * dist * std::tan(halfAngleX * kPi / 180) * b);
  const Point3 newEye = eye + m, newTarget = target + m;
  if (!isValidView(newEye, newTarget, up)) return;
  eye = newEye;
  target = newTarget;
}

void Camera::orbit(double a, double b) {
  const Point3 d = target - eye;
  const Point3 r = unit(cross(d, up));
  Point3 p = eye - target;
  p = rotateAbout(p, r, -kPi * b);
  // The new up is perpendicular to both the turned line of sight and the right axis.
  Point3 newUp = unit(cross(r, p * -1.0));
  const double alpha = -kPi * a;
  // The side-to-side turn is about the world's y axis, applied to the eye offset and up alike; a =
  // 1 is a half turn.
  p = rotateAboutY(p, alpha);
  newUp = rotateAboutY(newUp, alpha);
  const Point3 newEye = target + p;
  if (!isValidView(newEye, target, newUp)) return;
  eye = newEye;
  up = newUp;
}
