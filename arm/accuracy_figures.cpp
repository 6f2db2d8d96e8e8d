/*
 * computes accuracy figures from measured points using Eigen. It pools the single point spread
 * over places, fits a sphere from an algebraic start refined by Gauss-Newton, and sums length
 * errors.
 */
#include "arm/accuracy_figures.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

namespace {
Eigen::Vector3d vec(const Point3d& p) { return {p[0], p[1], p[2]}; }

Point3d meanOf(const std::vector<Point3d>& points) {
  Eigen::Vector3d m = Eigen::Vector3d::Zero();
  for (const Point3d& p : points) m += vec(p);
  // only called by pooledSinglePoint for places that are not empty.
  m /= double(points.size());
  return {m.x(), m.y(), m.z()};
}

// the algebraic sphere |p|^2 = 2 c.p + k, linear in c and k: a start for the fit
bool algebraicSphere(const std::vector<Point3d>& pts, Eigen::Vector3d& c, double& r) {
  Eigen::MatrixXd a(pts.size(), 4);
  Eigen::VectorXd b(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const Eigen::Vector3d p = vec(pts[i]);
    a.row(Eigen::Index(i)) << 2 * p.x(), 2 * p.y(), 2 * p.z(), 1;
    b(Eigen::Index(i)) = p.squaredNorm();
  }
  const Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(a);
  // a rank below 4 means the points are on one plane or are too few, so c and k are not unique.
  if (qr.rank() < 4) return false;
  const Eigen::Vector4d x = qr.solve(b);
  c = x.head<3>();
  // from |p|^2 = 2 c.p + k, r^2 = k + |c|^2; a sphere of radius 2 about the origin gives c = 0, k
  // = 4, r = 2.
  const double r2 = x(3) + c.squaredNorm();
  if (!(r2 > 0)) return false;
  r = std::sqrt(r2);
  return true;
}
}  // namespace

double distanceBetween(const Point3d& a, const Point3d& b) { return (vec(a) - vec(b)).norm(); }

SinglePointFigures singlePointFigures(const std::vector<Point3d>& points) {
  return pooledSinglePoint({points});
}

SinglePointFigures pooledSinglePoint(const std::vector<std::vector<Point3d>>& places) {
  SinglePointFigures f;
  double sum = 0;
  int places_used = 0;
  for (const auto& pts : places) {
    if (pts.empty()) continue;
    ++places_used;
    // after the loop, mean holds the last place's mean that was not empty.
    f.mean = meanOf(pts);
    for (const Point3d& p : pts) {
      const double d = distanceBetween(p, f.mean);
      sum += d * d;
      f.deltaMax = std::max(f.deltaMax, d);
      ++f.n;
    }
  }
  // one mean per place is taken from the data: n - 1 for one place
  const int dof = f.n - places_used;
  if (dof > 0) f.twoSigma = 2 * std::sqrt(sum / dof);
  return f;
}

SphereFit fitSphere(const std::vector<Point3d>& points) {
  SphereFit fit;
  Eigen::Vector3d c;
  double r = 0;
  if (points.size() < 4 || !algebraicSphere(points, c, r)) {
    fit.reason = "the points do not determine a sphere (at least 4, not on one plane)";
    return fit;
  }
  // gauss-newton on the distances to the surface: e_i = |p_i - c| - r
  const Eigen::Index n = Eigen::Index(points.size());
  for (int it = 0; it < 50; ++it) {
    Eigen::MatrixXd j(n, 4);
    Eigen::VectorXd e(n);
    for (Eigen::Index i = 0; i < n; ++i) {
      const Eigen::Vector3d d = vec(points[std::size_t(i)]) - c;
      const double l = d.norm();
      e(i) = l - r;
      // the derivative of |p - c| - r is -(p - c)/|p - c| with respect to c and -1 with respect to
      // r.
      j.row(i) << -d.transpose() / l, -1;
    }
    const Eigen::Vector4d step = j.colPivHouseholderQr().solve(-e);
    c += step.head<3>();
    r += step(3);
    // stops once the step is tiny next to the radius, or after 50 iterations either way.
    if (step.norm() < 1e-12 * std::max(1.0, r)) break;
  }
  double lo = INFINITY, hi = -INFINITY, ss = 0;
  for (const Point3d& p : points) {
    const double l = (vec(p) - c).norm();
    lo = std::min(lo, l);
    hi = std::max(hi, l);
    ss += (l - r) * (l - r);
  }
  // the fit is judged only by the radius being finite and positive.
  fit.fitted = std::isfinite(r) && r > 0;
  if (!fit.fitted) {
    fit.reason = "the sphere fit did not settle";
    return fit;
  }
  fit.centre = {c.x(), c.y(), c.z()};
  fit.diameter = 2 * r;
  fit.form = hi - lo;
  fit.rms = std::sqrt(ss / double(points.size()));
  return fit;
}

LengthFigures lengthFigures(const std::vector<double>& errors) {
  LengthFigures f;
  double ss = 0;
  for (double e : errors) {
    // the error keeps its sign; on a tie the earlier one stays.
    if (std::fabs(e) > std::fabs(f.largest)) f.largest = e;
    ss += e * e;
    ++f.n;
  }
  // empty input leaves n, largest and twoRms at zero.
  if (f.n > 0) f.twoRms = 2 * std::sqrt(ss / f.n);
  return f;
}
