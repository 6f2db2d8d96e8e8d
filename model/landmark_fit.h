#pragma once
// a layer's frame fitted to every landmark touched. the muscle's first layer sets where
// the landmarks lie in the layer frame (the template); a later layer whose same landmarks
// are touched again gets the rigid motion that carries the template onto the touches best
// in the least-squares sense (the closed-form solution with the SVD, without scaling),
// instead of a frame built from three of them. the fiducial registration error (FRE, the
// RMS distance of the touches from the fitted landmarks) and each landmark's residual say
// how well they were touched; a landmark far off the others is named.
#include <vector>

#include "model/muscle/muscle.h"

// the most landmarks an entry takes
constexpr int kMaxLandmarks = 12;

struct LandmarkFit {
  bool fitted = false;
  // three reference points that give the fitted frame to the point file's readers: the
  // origin, and 100 mm along the first and third axes
  ReferencePoints frame;
  double fre = 0;                 // mm
  std::vector<double> residuals;  // mm, each landmark's touch from its fitted place
  int outlier = -1;               // a landmark touched far off the others, or -1
  double outlierMiss = 0;         // how far it lies from where the others put it, mm
};

// template: the landmarks in layer-frame coordinates; touched: the same landmarks in model
// axes, in the same order. at least 3, not all on one line
LandmarkFit fitLandmarks(const std::vector<Point3>& templ, const std::vector<Point3>& touched);

// the three reference points of a frame given by its origin and rotation columns
ReferencePoints referencePointsOf(Point3 origin, Point3 u, Point3 d);
