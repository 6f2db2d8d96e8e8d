#pragma once
// the one view object: eye, target, up and a perspective projection. the arithmetic
// needs no GL; applyView (camera_gl.cpp) loads the matrices.
//
// a move that would put the eye on the target, or make up parallel to the line of
// sight, is ignored: the camera keeps its last valid state and never holds a
// non-finite value.
#include "model/point3.h"

class Camera {
 public:
  Point3 eye{150, 150, 150};
  Point3 target{0, 0, 0};
  Point3 up{0, 1, 0};
  double halfAngleX = 35;  // degrees; never changes
  double halfAngleY = 35;  // degrees; derived from halfAngleX and aspect
  double aspect = 1;
  double nearDistance = 0.001;
  double farDistance = 1000;

  void setLookAt(Point3 eyeAt, Point3 targetAt, Point3 upDir);
  void setAspect(double a);
  void setClipping(double nearD, double farD);
  void orbit(double a, double b);
  void pan(double a, double b);
  void zoom(double s);
  void applyView() const;  // GL: projection and modelview

  // true when eye, target and up give a usable view
  static bool isValidView(Point3 eyeAt, Point3 targetAt, Point3 upDir);
};
