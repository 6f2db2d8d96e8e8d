#pragma once
// an estimate of a muscle's volume from its digitised points: the volume of their convex
// hull (qhull). it holds every point, so it overestimates a muscle with hollows.
#include <vector>

#include "model/muscle/muscle.h"

struct HullVolume {
  bool estimated = false;  // false: fewer than four points, or all in one plane
  double mm3 = 0;
};

HullVolume convexHullVolume(const std::vector<Point3>& points);
