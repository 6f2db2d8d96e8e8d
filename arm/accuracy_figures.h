#pragma once
// the figures an arm's accuracy is stated in, from points it measured (mm):
// - single point: the same cone socket touched in several articulations. the spread is
//   2 sigma = 2 sqrt(sum d_i^2 / (n - 1)) of the distances d_i from the mean point, and
//   the largest of them, d_max.
// - sphere: points probed on a reference sphere. a least-squares sphere through them:
//   form = R_max - R_min of the points' distances from its centre, size = fitted diameter
//   minus the calibrated one.
// - length: measured minus known lengths; the largest in size and 2 RMS.
#include <array>
#include <string>
#include <vector>

using Point3d = std::array<double, 3>;

struct SinglePointFigures {
  int n = 0;
  Point3d mean = {};
  double twoSigma = 0;  // 2 sqrt(sum d^2 / (n - 1))
  double deltaMax = 0;  // largest distance from the mean point
};
// n >= 2; fewer points give n and zeros
SinglePointFigures singlePointFigures(const std::vector<Point3d>& points);
// the same, over several places: each place's distances from its own mean, pooled, with
// n - (places) degrees of freedom
SinglePointFigures pooledSinglePoint(const std::vector<std::vector<Point3d>>& places);

struct SphereFit {
  bool fitted = false;
  std::string reason;  // why there is no fit
  Point3d centre = {};
  double diameter = 0;
  double form = 0;  // R_max - R_min about the fitted centre
  double rms = 0;   // of the radial deviations
};
// at least 4 points not on one plane; the geometric least-squares sphere (distances to
// the surface), started from the algebraic fit
SphereFit fitSphere(const std::vector<Point3d>& points);

struct LengthFigures {
  int n = 0;
  double largest = 0;  // the error of largest size, with its sign
  double twoRms = 0;   // 2 sqrt(mean e^2)
};
LengthFigures lengthFigures(const std::vector<double>& errors);

double distanceBetween(const Point3d& a, const Point3d& b);
