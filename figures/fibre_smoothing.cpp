#include "figures/fibre_smoothing.h"

#include <Eigen/Dense>
#include <algorithm>
#include <boost/math/distributions/fisher_f.hpp>
#include <cmath>

#include "model/units.h"

namespace {
// the chance that noise alone earns a straight fibre a bend
constexpr double kDegreeSignificance = 0.001;

// the curve is fitted in u = 2s - 1, where the powers stay well conditioned
double powerSum(const std::array<double, kSmoothingMaxDegree + 1>& c, int degree, double u) {
  double v = 0;
  for (int k = degree; k >= 0; --k) v = v * u + c[std::size_t(k)];
  return v;
}

double derivative(const std::array<double, kSmoothingMaxDegree + 1>& c, int degree, double u) {
  double v = 0;
  for (int k = degree; k >= 1; --k) v = v * u + k * c[std::size_t(k)];
  return v;
}

double secondDerivative(const std::array<double, kSmoothingMaxDegree + 1>& c, int degree,
                        double u) {
  double v = 0;
  for (int k = degree; k >= 2; --k) v = v * u + k * (k - 1) * c[std::size_t(k)];
  return v;
}

Point3 tangent(const SmoothFibre& f, double u) {
  return {derivative(f.coefficients[0], f.degree, u), derivative(f.coefficients[1], f.degree, u),
          derivative(f.coefficients[2], f.degree, u)};
}

Point3 unit(Point3 v) {
  const double n = length(v);
  return n > 0 ? v * (1 / n) : Point3{};
}

Eigen::MatrixXd powers(const Eigen::VectorXd& u, int degree) {
  Eigen::MatrixXd v(u.size(), degree + 1);
  for (Eigen::Index i = 0; i < u.size(); ++i) {
    double p = 1;
    for (int k = 0; k <= degree; ++k, p *= u(i)) v(i, k) = p;
  }
  return v;
}

// least squares of degree d with the parameters u moved, a few times over, to each point's
// foot on the curve, then stretched back onto [-1, 1] (the first and last feet are the
// curve's ends); c the coefficients (row k the power k), rss the squared distances left
constexpr int kParameterRounds = 3;
void fitAcross(const Eigen::MatrixXd& xyz, int d, Eigen::VectorXd& u, Eigen::MatrixXd& c,
               double& rss) {
  for (int round = 0;; ++round) {
    c = powers(u, d).colPivHouseholderQr().solve(xyz);
    if (round == kParameterRounds) break;
    for (Eigen::Index i = 0; i < u.size(); ++i) {
      // one Newton step on the squared distance to the point
      Eigen::Vector3d p = Eigen::Vector3d::Zero(), d1 = p, d2 = p;
      double power = 1;  // u^k
      for (int k = 0; k <= d; ++k, power *= u(i)) {
        p += power * c.row(k).transpose();
        if (k + 1 <= d) d1 += double(k + 1) * power * c.row(k + 1).transpose();
        if (k + 2 <= d) d2 += double((k + 2) * (k + 1)) * power * c.row(k + 2).transpose();
      }
      const Eigen::Vector3d r = p - xyz.row(i).transpose();
      const double h = d1.squaredNorm() + r.dot(d2);
      if (h > 0) u(i) -= r.dot(d1) / h;
    }
    const double lo = u.minCoeff(), hi = u.maxCoeff();
    if (!(hi > lo)) break;
    u = (u.array() - lo) * (2 / (hi - lo)) - 1;
  }
  rss = (powers(u, d) * c - xyz).squaredNorm();
}

// 3-point Gauss-Legendre on each of kPieces pieces of [-1, 1]: exact for the speed of a
// straight line, well under a micrometre for the curves a fibre takes
constexpr int kPieces = 16;
template <class F>
double integrate(F f) {
  static const double x[3] = {-std::sqrt(0.6), 0, std::sqrt(0.6)};
  static const double w[3] = {5.0 / 9, 8.0 / 9, 5.0 / 9};
  const double h = 2.0 / kPieces;
  double sum = 0;
  for (int p = 0; p < kPieces; ++p) {
    const double mid = -1 + h * (p + 0.5);
    for (int q = 0; q < 3; ++q) sum += w[q] * f(mid + 0.5 * h * x[q]);
  }
  return sum * 0.5 * h;
}
}  // namespace

Point3 smoothPoint(const SmoothFibre& f, double s) {
  const double u = 2 * s - 1;
  return {powerSum(f.coefficients[0], f.degree, u), powerSum(f.coefficients[1], f.degree, u),
          powerSum(f.coefficients[2], f.degree, u)};
}

SmoothFibre smoothFibre(const Fibre& fibre) {
  SmoothFibre out;
  // the parameter: chord length so far, over the whole; a repeated point adds nothing
  std::vector<double> s(fibre.size(), 0);
  std::size_t distinct = fibre.empty() ? 0 : 1;
  for (std::size_t i = 1; i < fibre.size(); ++i) {
    const double step = length(fibre[i] - fibre[i - 1]);
    s[i] = s[i - 1] + step;
    if (step > 0) ++distinct;
  }
  if (distinct < kSmoothingMinPoints || !(s.back() > 0)) return out;
  const double total = s.back();
  const auto n = Eigen::Index(fibre.size());
  Eigen::MatrixXd xyz(n, 3);
  Eigen::VectorXd u(n);
  for (Eigen::Index i = 0; i < n; ++i) {
    u(i) = 2 * s[std::size_t(i)] / total - 1;
    xyz.row(i) << fibre[std::size_t(i)].x, fibre[std::size_t(i)].y, fibre[std::size_t(i)].z;
  }
  // from a straight line up, a degree is taken only when it explains significantly more
  // than the one below (an F-test at kDegreeSignificance): a noisy straight fibre stays
  // straight, so its end directions are those of the whole fibre. the residuals are
  // measured across the curve (each point's parameter moved to its foot), so noise along
  // the fibre neither bends nor lengthens it.
  const int maxDegree = std::min<int>(kSmoothingMaxDegree, int(distinct) - 2);
  Eigen::MatrixXd best;
  double bestRss = 0;
  for (int d = 1; d <= maxDegree; ++d) {
    Eigen::VectorXd ud = u;
    Eigen::MatrixXd c;
    double rss = 0;
    fitAcross(xyz, d, ud, c, rss);
    if (d > 1) {
      // each point leaves two directions across the curve
      const double spare = 2.0 * double(n) - 3.0 * (d + 1);
      if (!(spare > 0)) break;
      // against the best so far: a symmetric bend needs an even power, so a degree that
      // adds nothing does not end the search
      const double added = 3.0 * (d - out.degree);
      const double f = ((bestRss - rss) / added) / (rss / spare);
      const boost::math::fisher_f test(added, spare);
      if (!(rss < bestRss) || !(f > quantile(complement(test, kDegreeSignificance)))) continue;
    }
    best = std::move(c);
    bestRss = rss;
    out.degree = d;
    out.rms = std::sqrt(rss / double(n));
    // a curve that leaves nothing but rounding cannot be bettered
    if (rss <= 1e-20 * total * total * double(n)) break;
  }
  for (int k = 0; k <= out.degree; ++k)
    for (int a = 0; a < 3; ++a) out.coefficients[std::size_t(a)][std::size_t(k)] = best(k, a);
  out.smoothed = true;
  out.length = integrate([&](double x) { return length(tangent(out, x)); });
  const double turning = integrate([&](double x) {
    const Point3 d1 = tangent(out, x);
    const Point3 d2{secondDerivative(out.coefficients[0], out.degree, x),
                    secondDerivative(out.coefficients[1], out.degree, x),
                    secondDerivative(out.coefficients[2], out.degree, x)};
    const double speed2 = dot(d1, d1);
    return speed2 > 0 ? length(cross(d1, d2)) / speed2 : 0.0;
  });
  out.curvature = out.length > 0 ? turning * kDegreesPerRadian / out.length : 0;
  out.start = smoothPoint(out, 0);
  out.end = smoothPoint(out, 1);
  out.startDirection = unit(tangent(out, -1));
  out.endDirection = unit(tangent(out, 1));
  out.hasDirections = length(out.startDirection) > 0 && length(out.endDirection) > 0;
  return out;
}
