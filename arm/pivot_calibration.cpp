/*
 * Fits three stylus corrections and a pivot point to joint-angle samples taken while the tip stays
 * in one place. It does this by running computeTip on a copy of the session that holds only the
 * geometry. tipOf writes a correction into that copy and returns the tip; sensitivity differences
 * tipOf to get a 3x3 matrix of tip motion per millimetre of each correction. PivotProgress and
 * fitPivot both accumulate these matrices as a sum and a sum of products, which turnFrom turns
 * into an angle. fitPivot then rejects too few samples or too little turn, solves for the
 * corrections and pivot by gauss-newton, and reports the tip spread before and after.
 */
#include "arm/pivot_calibration.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "arm/kinematics.h"
#include "model/units.h"

namespace {
constexpr double kStepMm = 1.0;  // the tip is affine in the corrections: any step is exact
// This is an upper bound; the loop stops earlier once the correction step is tiny.
constexpr int kIterations = 6;

using Mat3 = Eigen::Matrix3d;

// a session that holds only the geometry, for evaluating the digitiser's own kinematics
ArmSession kinematicsOf(const ArmSession& geometry) {
  ArmSession k;
  for (int i = 0; i < 6; ++i) {
    k.D[i] = geometry.D[i];
    k.A[i] = geometry.A[i];
    k.alpha[i] = geometry.alpha[i];
    k.cosTwist[i] = geometry.cosTwist[i];
    k.sinTwist[i] = geometry.sinTwist[i];
  }
  k.beta = geometry.beta;
  // computeTip reads encoderUpdated[5] to decide whether to refresh all six joint sines. jointZero
  // is not copied because the angles are handed in directly.
  k.link.encoderUpdated[0] = k.link.encoderUpdated[5] = true;  // all six joints
  return k;
}

Eigen::Vector3d tipOf(ArmSession& k, const ArmSession& geometry, const float angles[6],
                      const StylusCorrection& c) {
  // Each call rewrites these values from geometry, so corrections never pile up in k across calls.
  k.D[5] = float(double(geometry.D[5]) + c.d5);
  k.D[4] = float(double(geometry.D[4]) - c.d4);
  k.A[5] = float(double(geometry.A[5]) + c.a5);
  for (int i = 0; i < 6; ++i) k.jointAngles[i] = angles[i];
  computeTip(k);
  return {k.tip[0], k.tip[1], k.tip[2]};
}

// which 0, 1 and 2 pick d5, d4 and a5, matching the column order of sensitivity and of the fit's
// unknowns.
StylusCorrection shifted(StylusCorrection c, int which, double by) {
  (which == 0 ? c.d5 : which == 1 ? c.d4 : c.a5) += by;
  return c;
}

// columns: how the tip moves per mm of each correction
Mat3 sensitivity(ArmSession& k, const ArmSession& geometry, const float angles[6],
                 const StylusCorrection& at, const Eigen::Vector3d& tip) {
  Mat3 j;
  for (int c = 0; c < 3; ++c)
    j.col(c) = (tipOf(k, geometry, angles, shifted(at, c, kStepMm)) - tip) / kStepMm;
  return j;
}

// the smallest spread of the tips per mm of correction, as an angle
double turnFrom(const Mat3& sum, const Mat3& sumSq, int n) {
  if (n < 2) return 0;
  // This is the scatter of the sensitivities around their mean, since a constant tip shift is
  // absorbed by the pivot. Its smallest eigenvalue over n is the mean squared spread per mm² in
  // the weakest direction. For example, an eigenvalue of 0.09·n gives a spread of 0.3, which is
  // asin 0.3 ≈ 17.5 degrees.
  const Mat3 info = sumSq - sum.transpose() * sum / n;
  const double weakest =
      Eigen::SelfAdjointEigenSolver<Mat3>(info, Eigen::EigenvaluesOnly).eigenvalues().minCoeff();
  // The max guards against a slightly negative eigenvalue from rounding; the min keeps asin within
  // its domain.
  const double spread = std::sqrt(std::max(0.0, weakest) / n);
  return std::asin(std::min(1.0, spread)) * 180 / kPi;
}

PivotResidual spreadAround(const std::vector<Eigen::Vector3d>& tips, const Eigen::Vector3d& p) {
  PivotResidual r;
  double sq = 0;
  for (const auto& t : tips) {
    const double d = (t - p).norm();
    sq += d * d;
    r.largest = std::max(r.largest, d);
  }
  // With no tips, both rms and largest stay 0.
  r.rms = tips.empty() ? 0 : std::sqrt(sq / double(tips.size()));
  return r;
}

Vector3 toVector3(const Eigen::Vector3d& v) { return {v.x(), v.y(), v.z()}; }
}  // namespace

Vector3 correctedTip(const ArmSession& geometry, const float jointAngles[6],
                     const StylusCorrection& correction) {
  ArmSession k = kinematicsOf(geometry);
  return toVector3(tipOf(k, geometry, jointAngles, correction));
}

// scratch_ is initialised from geometry_, which works because geometry_ is declared first.
PivotProgress::PivotProgress(const ArmSession& geometry)
    : geometry_(kinematicsOf(geometry)), scratch_(geometry_) {}

void PivotProgress::add(const PivotSample& sample) {
  // Samples are evaluated at zero correction, so the progress reflects the geometry currently in
  // force.
  const Eigen::Vector3d tip = tipOf(scratch_, geometry_, sample.jointAngles, {});
  const Mat3 j = sensitivity(scratch_, geometry_, sample.jointAngles, {}, tip);
  // Map views the raw arrays as column-major; turnDegrees uses the same view, so the layout is
  // consistent.
  Eigen::Map<Mat3>(&sum_[0][0]) += j;
  Eigen::Map<Mat3>(&sumSq_[0][0]) += j.transpose() * j;
  ++samples_;
}

double PivotProgress::turnDegrees() const {
  return turnFrom(Eigen::Map<const Mat3>(&sum_[0][0]), Eigen::Map<const Mat3>(&sumSq_[0][0]),
                  samples_);
}

PivotFit fitPivot(const ArmSession& geometry, const std::vector<PivotSample>& samples,
                  const PivotLimits& limits) {
  PivotFit fit;
  const int n = int(samples.size());
  fit.samples = n;
  ArmSession k = kinematicsOf(geometry);

  // with the geometry in force the best pivot is the tips' centroid
  std::vector<Eigen::Vector3d> tips;
  tips.reserve(samples.size());
  Mat3 sum = Mat3::Zero(), sumSq = Mat3::Zero();
  Eigen::Vector3d centroid = Eigen::Vector3d::Zero();
  for (const PivotSample& s : samples) {
    tips.push_back(tipOf(k, geometry, s.jointAngles, {}));
    const Mat3 j = sensitivity(k, geometry, s.jointAngles, {}, tips.back());
    sum += j;
    sumSq += j.transpose() * j;
    centroid += tips.back();
  }
  // Without samples the centroid stays at the origin instead of dividing by zero.
  if (n > 0) centroid /= n;
  fit.pivotBefore = toVector3(centroid);
  fit.before = spreadAround(tips, centroid);
  fit.turnDegrees = turnFrom(sum, sumSq, n);

  char why[200];
  if (n < limits.minSamples) {
    std::snprintf(why, sizeof why, "too few samples: %d, at least %d are needed", n,
                  limits.minSamples);
    fit.outcome = PivotOutcome::tooFewSamples;
    fit.reason = why;
    return fit;
  }
  // Written as a negation so that a NaN turn is rejected as well.
  if (!(fit.turnDegrees >= limits.minTurnDegrees)) {
    std::snprintf(why, sizeof why,
                  "the stylus turned too little: %.1f degrees in its least-turned direction, "
                  "at least %.0f are needed to tell the three corrections apart",
                  fit.turnDegrees, limits.minTurnDegrees);
    fit.outcome = PivotOutcome::tooLittleTurn;
    fit.reason = why;
    return fit;
  }

  // gauss-newton on (d5, d4, a5, pivot): residual_i = tip_i(correction) - pivot. the tip
  // is affine in the corrections, so one step lands; the rest only polish float rounding
  Eigen::VectorXd x = Eigen::VectorXd::Zero(6);
  // The starting point is zero correction with the pivot at the centroid.
  x.tail<3>() = centroid;
  // Each sample contributes three rows: its sensitivity in the correction columns and minus
  // identity in the pivot columns.
  Eigen::MatrixXd jac(3 * n, 6);
  Eigen::VectorXd r(3 * n);
  for (int it = 0; it < kIterations; ++it) {
    const StylusCorrection c{x(0), x(1), x(2)};
    for (int i = 0; i < n; ++i) {
      const Eigen::Vector3d tip = tipOf(k, geometry, samples[size_t(i)].jointAngles, c);
      jac.block<3, 3>(3 * i, 0) = sensitivity(k, geometry, samples[size_t(i)].jointAngles, c, tip);
      jac.block<3, 3>(3 * i, 3) = -Mat3::Identity();
      r.segment<3>(3 * i) = tip - x.tail<3>();
    }
    // This is the least-squares solution of jac·step = -r; column pivoting copes with a nearly
    // rank-deficient jacobian.
    const Eigen::VectorXd step = jac.colPivHouseholderQr().solve(-r);
    x += step;
    // Only the correction part of the step is tested; the pivot follows from it.
    if (step.head<3>().norm() < 1e-7) break;
  }
  fit.correction = {x(0), x(1), x(2)};
  fit.pivot = toVector3(x.tail<3>());
  // The tips are recomputed with the final correction, so after measures the fitted result itself.
  for (int i = 0; i < n; ++i)
    tips[size_t(i)] = tipOf(k, geometry, samples[size_t(i)].jointAngles, fit.correction);
  fit.after = spreadAround(tips, x.tail<3>());
  fit.outcome = PivotOutcome::fitted;
  return fit;
}
