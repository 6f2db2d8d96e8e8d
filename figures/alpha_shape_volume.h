#pragma once
// a tighter estimate of a muscle's volume than its convex hull: the alpha shape of its
// fibres' points (Edelsbrunner and Muecke 1994), the union of the Delaunay tetrahedra whose
// circumsphere is no larger than alpha, alpha the smallest that holds every point in one
// solid piece (the "optimal" alpha). it follows hollows and bends the hull bridges.
#include <vector>

#include "model/muscle/muscle.h"

// muscles of more points than this are thinned evenly along their fibres first, so the
// triangulation's time and memory stay bounded (a fibre keeps both its ends)
constexpr std::size_t kAlphaShapePoints = 100000;

// coordinates beyond this many millimetres from the origin give no estimate
constexpr double kAlphaShapeReach = 1e7;

struct AlphaShapeVolume {
  bool estimated = false;  // false: too few points, all in one plane, or out of reach
  double mm3 = 0;
  double alpha = 0;        // the circumsphere radius taken, mm
  std::size_t points = 0;  // the points it was built from, after thinning
};

AlphaShapeVolume alphaShapeVolume(const std::vector<Fibre>& fibres);
