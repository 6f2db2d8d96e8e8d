#pragma once
// a fibre's path with the digitising noise smoothed out: a least-squares polynomial per
// coordinate in the fibre's normalised chord length, of degree 1 to 5, each degree above a
// straight line taken only when an F-test finds it significant. length, curvature and the
// directions at both ends are taken from the curve, so noise neither lengthens the fibre nor tilts
// its ends.
#include <array>

#include "model/muscle/muscle.h"

// fewer distinct points than this are not smoothed: the polyline stands for itself
constexpr std::size_t kSmoothingMinPoints = 3;
constexpr int kSmoothingMaxDegree = 5;

struct SmoothFibre {
  bool smoothed = false;  // false: too few distinct points; the figures are the polyline's
  int degree = 0;         // of the polynomial chosen (1 a straight line)
  std::array<std::array<double, kSmoothingMaxDegree + 1>, 3> coefficients{};  // x, y, z in s
  double length = 0;      // mm, along the curve from its start to its end
  double curvature = 0;   // total turning angle / length, degrees per mm
  double rms = 0;         // of the points' distances from the curve at their parameters, mm
  Point3 start, end;      // the curve's ends
  Point3 startDirection;  // unit, along the fibre at its start (pointing into the fibre)
  Point3 endDirection;    // unit, along the fibre at its end (pointing out of it)
  bool hasDirections = false;
};

// s in [0, 1] from the fibre's first point to its last
Point3 smoothPoint(const SmoothFibre& f, double s);

SmoothFibre smoothFibre(const Fibre& fibre);
