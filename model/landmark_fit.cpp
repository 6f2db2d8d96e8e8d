#include "model/landmark_fit.h"

#include <Eigen/Geometry>
#include <algorithm>
#include <cmath>

namespace {
// a landmark is named when it lies this far off where the others put it
constexpr double kOutlierMm = 1.2;
constexpr double kOutlierRatio = 1.5;
constexpr double kAxisLengthMm = 100.0;

Eigen::Matrix3Xd columns(const std::vector<Point3>& pts) {
  Eigen::Matrix3Xd m(3, Eigen::Index(pts.size()));
  for (std::size_t i = 0; i < pts.size(); ++i)
    m.col(Eigen::Index(i)) << pts[i].x, pts[i].y, pts[i].z;
  return m;
}

Point3 point(const Eigen::Vector3d& v) { return {v.x(), v.y(), v.z()}; }

// the landmarks spread in more than one direction
bool spread(const Eigen::Matrix3Xd& m) {
  const Eigen::Matrix3Xd c = m.colwise() - m.rowwise().mean();
  const Eigen::JacobiSVD<Eigen::MatrixXd> svd(c);
  return svd.singularValues()(1) > 1e-6 * std::max(1.0, svd.singularValues()(0));
}

// the fit to all landmarks but k: how far the touch of k lies from where the others put
// it, and how well the others agree (their FRE)
void fitWithout(const Eigen::Matrix3Xd& t, const Eigen::Matrix3Xd& p, Eigen::Index k, double& miss,
                double& fre) {
  const Eigen::Index n = t.cols();
  Eigen::Matrix3Xd ts(3, n - 1), ps(3, n - 1);
  for (Eigen::Index i = 0, j = 0; i < n; ++i)
    if (i != k) ts.col(j) = t.col(i), ps.col(j++) = p.col(i);
  const Eigen::Matrix4d m = Eigen::umeyama(ts, ps, false);
  const Eigen::Matrix3d r = m.topLeftCorner<3, 3>();
  const Eigen::Vector3d o = m.topRightCorner<3, 1>();
  miss = (r * t.col(k) + o - p.col(k)).norm();
  fre = std::sqrt(((r * ts).colwise() + o - ps).colwise().squaredNorm().mean());
}

// the landmark whose touch the others disagree with: left out, the rest agree far better
// than with any other left out, and it lies well off where they put it. -1 when none
int offLandmark(const Eigen::Matrix3Xd& t, const Eigen::Matrix3Xd& p, double& off) {
  const Eigen::Index n = t.cols();
  if (n < 4) return -1;  // three landmarks cannot tell which one is off
  std::vector<double> miss(static_cast<std::size_t>(n)), fre(static_cast<std::size_t>(n));
  for (Eigen::Index k = 0; k < n; ++k)
    fitWithout(t, p, k, miss[std::size_t(k)], fre[std::size_t(k)]);
  const auto best = std::size_t(std::min_element(fre.begin(), fre.end()) - fre.begin());
  double next = INFINITY;
  for (std::size_t k = 0; k < fre.size(); ++k)
    if (k != best) next = std::min(next, fre[k]);
  off = miss[best];
  return miss[best] > kOutlierMm && kOutlierRatio * fre[best] < next ? int(best) : -1;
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
  fit.outlier = offLandmark(t, p, fit.outlierMiss);
  return fit;
}
