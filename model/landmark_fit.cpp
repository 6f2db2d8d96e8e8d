#include "model/landmark_fit.h"

#include <Eigen/Geometry>
#include <algorithm>
#include <cmath>

namespace {
// a landmark is named when its residual is above this and well above every other one's
constexpr double kOutlierMm = 0.75;
constexpr double kOutlierRatio = 2.0;
constexpr double kAxisLengthMm = 100.0;

Eigen::Matrix3Xd columns(const std::vector<Point3>& pts) {
  Eigen::Matrix3Xd m(3, Eigen::Index(pts.size()));
  for (std::size_t i = 0; i < pts.size(); ++i) m.col(Eigen::Index(i)) << pts[i].x, pts[i].y, pts[i].z;
  return m;
}

Point3 point(const Eigen::Vector3d& v) { return {v.x(), v.y(), v.z()}; }

// the landmarks spread in more than one direction
bool spread(const Eigen::Matrix3Xd& m) {
  const Eigen::Matrix3Xd c = m.colwise() - m.rowwise().mean();
  const Eigen::JacobiSVD<Eigen::MatrixXd> svd(c);
  return svd.singularValues()(1) > 1e-6 * std::max(1.0, svd.singularValues()(0));
}

}  // namespace

ReferencePoints referencePointsOf(Point3 origin, Point3 u, Point3 d) {
  return {origin + u * kAxisLengthMm, origin, origin + d * kAxisLengthMm};
}

LandmarkFit fitLandmarks(const std::vector<Point3>& templ, const std::vector<Point3>& touched) {
  LandmarkFit fit;
  if (templ.size() < 3 || templ.size() != touched.size()) return fit;
  const Eigen::Matrix3Xd t = columns(templ), p = columns(touched);
  if (!spread(t) || !spread(p)) return fit;
  const Eigen::Matrix4d m = Eigen::umeyama(t, p, false);
  const Eigen::Matrix3d r = m.topLeftCorner<3, 3>();
  const Eigen::Vector3d o = m.topRightCorner<3, 1>();
  fit.frame = referencePointsOf(point(o), point(r.col(0)), point(r.col(2)));
  double ss = 0;
  for (Eigen::Index i = 0; i < t.cols(); ++i) {
    fit.residuals.push_back((r * t.col(i) + o - p.col(i)).norm());
    ss += fit.residuals.back() * fit.residuals.back();
  }
  fit.fre = std::sqrt(ss / double(t.cols()));
  fit.fitted = true;
  if (t.cols() < 4) return fit;  // three landmarks cannot tell which one is off
  // the largest residual against the next: a landmark touched off pulls the fit a little
  // towards itself, so the others' residuals grow too, but less
  std::vector<double> sorted = fit.residuals;
  std::sort(sorted.begin(), sorted.end());
  const double worst = sorted.back(), next = sorted[sorted.size() - 2];
  if (worst > kOutlierMm && worst > kOutlierRatio * next)
    fit.outlier = int(std::max_element(fit.residuals.begin(), fit.residuals.end()) -
                      fit.residuals.begin());
  return fit;
}
