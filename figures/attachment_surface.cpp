#include "figures/attachment_surface.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>

#include "model/units.h"

namespace {
// below this ratio of the second spread to the first the ends lie on a line, and no plane
// through them is better than any other
constexpr double kLineLikeRatio = 1e-3;
constexpr int kMaxDegree = 3;
constexpr int kFootIterations = 8;

int termCount(int degree) { return (degree + 1) * (degree + 2) / 2; }

// the powers (i, j) of the terms x^i y^j, by total degree then by i falling
void termPowers(int degree, std::vector<std::pair<int, int>>& powers) {
  powers.clear();
  for (int d = 0; d <= degree; ++d)
    for (int i = d; i >= 0; --i) powers.push_back({i, d - i});
}

struct Height {
  double w, wx, wy, wxx, wxy, wyy;
};

// the height and its derivatives at plane coordinates (x, y), already divided by scale
Height heightAt(const AttachmentSurface& s, double x, double y) {
  std::vector<std::pair<int, int>> powers;
  termPowers(s.degree, powers);
  const auto pw = [](double b, int e) { return e <= 0 ? 1.0 : std::pow(b, e); };
  Height h{0, 0, 0, 0, 0, 0};
  for (std::size_t t = 0; t < powers.size(); ++t) {
    const int i = powers[t].first, j = powers[t].second;
    const double c = s.terms[t];
    h.w += c * pw(x, i) * pw(y, j);
    if (i > 0) h.wx += c * i * pw(x, i - 1) * pw(y, j);
    if (j > 0) h.wy += c * j * pw(x, i) * pw(y, j - 1);
    if (i > 1) h.wxx += c * i * (i - 1) * pw(x, i - 2) * pw(y, j);
    if (i > 0 && j > 0) h.wxy += c * i * j * pw(x, i - 1) * pw(y, j - 1);
    if (j > 1) h.wyy += c * j * (j - 1) * pw(x, i) * pw(y, j - 2);
  }
  return h;
}

Point3 unit(Point3 v) {
  const double n = length(v);
  return n > 0 ? v * (1 / n) : Point3{};
}
}  // namespace

const char* surfaceKindName(int degree) {
  return degree <= 1 ? "plane" : degree == 2 ? "quadratic" : "cubic";
}

AttachmentSurface fitAttachmentSurface(const std::vector<Point3>& points) {
  AttachmentSurface s;
  s.points = points.size();
  if (points.size() < 3) return s;
  Eigen::Vector3d mean = Eigen::Vector3d::Zero();
  for (const Point3& p : points) mean += Eigen::Vector3d(p.x, p.y, p.z);
  mean /= double(points.size());
  Eigen::Matrix3d scatter = Eigen::Matrix3d::Zero();
  for (const Point3& p : points) {
    const Eigen::Vector3d d = Eigen::Vector3d(p.x, p.y, p.z) - mean;
    scatter += d * d.transpose();
  }
  const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> eig(scatter);
  const Eigen::Vector3d spread = eig.eigenvalues().cwiseMax(0.0);  // ascending
  if (!(spread(2) > 0) || spread(1) < kLineLikeRatio * kLineLikeRatio * spread(2)) return s;
  const Eigen::Vector3d eu = eig.eigenvectors().col(2), ev = eig.eigenvectors().col(1);
  const Eigen::Vector3d en = eu.cross(ev);
  s.origin = {mean(0), mean(1), mean(2)};
  s.u = {eu(0), eu(1), eu(2)};
  s.v = {ev(0), ev(1), ev(2)};
  s.normal = {en(0), en(1), en(2)};
  s.scale = std::sqrt(spread(2) / double(points.size()));
  const auto n = Eigen::Index(points.size());
  Eigen::VectorXd x(n), y(n), w(n);
  for (Eigen::Index i = 0; i < n; ++i) {
    const Point3 d = points[std::size_t(i)] - s.origin;
    x(i) = dot(d, s.u) / s.scale;
    y(i) = dot(d, s.v) / s.scale;
    w(i) = dot(d, s.normal);
  }
  // the plane itself is the degree-1 fit (its heights have no constant or slope left)
  double bestScore = std::numeric_limits<double>::infinity();
  std::vector<std::pair<int, int>> powers;
  for (int degree = 1; degree <= kMaxDegree; ++degree) {
    const int k = termCount(degree);
    if (degree > 1 && n < 2 * k) break;
    termPowers(degree, powers);
    Eigen::MatrixXd a(n, k);
    for (Eigen::Index i = 0; i < n; ++i)
      for (int t = 0; t < k; ++t)
        a(i, t) = std::pow(x(i), powers[std::size_t(t)].first) *
                  std::pow(y(i), powers[std::size_t(t)].second);
    const Eigen::VectorXd c = a.colPivHouseholderQr().solve(w);
    const double rss = (a * c - w).squaredNorm();
    const double floor = 1e-24 * spread(2);
    const double score =
        double(n) * std::log(std::max(rss, floor) / double(n)) + double(k) * std::log(double(n));
    if (score < bestScore - 1e-9) {
      bestScore = score;
      s.degree = degree;
      s.terms.assign(c.data(), c.data() + k);
    }
  }
  s.fitted = true;
  double sum = 0;
  for (const Point3& p : points) {
    const double d = length(p - nearestOnSurface(s, p).point);
    sum += d * d;
  }
  s.rms = std::sqrt(sum / double(points.size()));
  return s;
}

SurfaceFoot nearestOnSurface(const AttachmentSurface& s, Point3 p) {
  const Point3 d = p - s.origin;
  const double px = dot(d, s.u) / s.scale, py = dot(d, s.v) / s.scale, pw = dot(d, s.normal);
  // Gauss-Newton on the squared distance, in millimetres, from the point straight below p
  double x = px, y = py;
  for (int it = 0; it < kFootIterations && s.degree > 1; ++it) {
    const Height h = heightAt(s, x, y);
    const double rx = (x - px) * s.scale, ry = (y - py) * s.scale, rw = h.w - pw;
    const double jx = h.wx / s.scale, jy = h.wy / s.scale;  // dw per mm
    // normal equations of [I; jx jy], in millimetres
    const double a11 = 1 + jx * jx, a12 = jx * jy, a22 = 1 + jy * jy;
    const double b1 = rx + jx * rw, b2 = ry + jy * rw;
    const double det = a11 * a22 - a12 * a12;
    const double sx = (a22 * b1 - a12 * b2) / det, sy = (a11 * b2 - a12 * b1) / det;
    x -= sx / s.scale;
    y -= sy / s.scale;
    if (std::fabs(sx) + std::fabs(sy) < 1e-9) break;
  }
  const Height h = heightAt(s, x, y);
  SurfaceFoot foot;
  foot.point = s.origin + s.u * (x * s.scale) + s.v * (y * s.scale) + s.normal * h.w;
  foot.normal = unit(s.normal - s.u * (h.wx / s.scale) - s.v * (h.wy / s.scale));
  return foot;
}

double angleToSurface(const AttachmentSurface& s, Point3 p, Point3 direction) {
  const Point3 n = nearestOnSurface(s, p).normal;
  const Point3 d = unit(direction);
  // atan2 keeps the angle exact near 0 and 90 degrees, where asin of a rounded sine is not
  return std::atan2(std::fabs(dot(d, n)), length(cross(d, n))) * kDegreesPerRadian;
}
