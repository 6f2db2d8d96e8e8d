#pragma once
// the one view object: eye, target, up and a perspective projection. the arithmetic
// needs no GL; applyView (camera_gl.cpp) loads the matrices.
//
// a move that would put the eye on the target, or make up parallel to the line of
// sight, is ignored: the camera keeps its last valid state and never holds a
// non-finite value.
#include "model/muscle/point3.h"
#include "render/window_layout.h"

class Camera {
 public:
  // a new camera stands at home, looking at the origin
  Point3 eye = layout::kHomeEyeOffset;
  Point3 target{0, 0, 0};
  Point3 up = layout::kHomeUp;
  double halfAngleX = layout::kHomeHalfAngle;  // degrees; never changes
  double halfAngleY = layout::kHomeHalfAngle;  // degrees; derived from halfAngleX and aspect
  double aspect = 1;
  double nearDistance = layout::kNearDistance;
  double farDistance = layout::kFarDistance;

  void setLookAt(Point3 eyeAt, Point3 targetAt, Point3 upDir);
  void setAspect(double a);
  void setClipping(double nearD, double farD);
  void orbit(double a, double b);
  void pan(double a, double b);
  void zoom(double s);
  void applyView() const;  // GL: projection and modelview
  // the side, in millimetres, of one pixel of a view heightPixels high, at the given
  // depth along the line of sight
  double pixelSize(double depth, int heightPixels) const;

  // true when eye, target and up give a usable view
  static bool isValidView(Point3 eyeAt, Point3 targetAt, Point3 upDir);
};
