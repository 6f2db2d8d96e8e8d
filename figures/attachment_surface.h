#pragma once
// the surface a set of fibre ends lies on (an aponeurosis or a tendon), fitted through
// those ends: the best plane through them (principal axes), then a height over that plane
// as a polynomial in the plane's two coordinates, of degree 1 (the plane), 2 or 3, chosen
// by the Bayesian information criterion with at least twice as many points as terms.
#include <string>
#include <vector>

#include "model/muscle/muscle.h"

struct AttachmentSurface {
  bool fitted = false;  // false: fewer than three points, or all on one line
  int degree = 0;       // 1 a plane, 2 quadratic, 3 cubic
  std::size_t points = 0;
  double rms = 0;             // root mean square distance of the points from the surface, mm
  Point3 origin;              // centroid of the points
  Point3 u, v, normal;        // the best plane's axes (unit, right-handed)
  double scale = 1;           // the plane coordinates are divided by this (the points' spread)
  std::vector<double> terms;  // coefficients of the height, in termPowers order
};

// "plane", "quadratic", "cubic"
const char* surfaceKindName(int degree);

AttachmentSurface fitAttachmentSurface(const std::vector<Point3>& points);

// the point of the surface nearest p and the unit normal there
struct SurfaceFoot {
  Point3 point, normal;
};
SurfaceFoot nearestOnSurface(const AttachmentSurface& s, Point3 p);

// the angle between a direction and the surface's tangent plane at the point nearest p,
// 0..90 degrees (0: along the surface, 90: straight into it)
double angleToSurface(const AttachmentSurface& s, Point3 p, Point3 direction);
