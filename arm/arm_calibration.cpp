/*
 * Fits the arm's parameters to recorded cone samples and known lengths. refusal turns away data
 * that need no fit to reject, and problemOf builds the fit with every fourth sample of each place
 * held out. chooseParameters keeps only the parameters the jacobian determines, solve runs
 * levenberg-marquardt, and coneFigures reports the held-out spread and length error before and
 * after. The unknown vector x holds deltas to pr.base for the indices in pr.kin, followed by three
 * coordinates per cone place. residuals, jacobian and centre all read x that way, so pr.kin must
 * be settled before x is sized.
 */
#include "arm/arm_calibration.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "arm/accuracy_figures.h"
#include "model/units.h"

namespace {
// One fitted articulation: its place counted among the cone places only, and its joint readings in
// radians.
struct Sample {
  int place;
  double q[6];
};

// the fit's data: cone samples (their place renumbered among the cones) and lengths
struct Problem {
  std::vector<Sample> samples;
  std::vector<KnownLength> lengths;
  std::vector<double> lengthWeight;
  int places = 0;
  ArmParameters base{};
  std::vector<int> kin;  // the kinematic parameters varied
};

Eigen::Vector3d tipOf(const ArmParameters& p, const Sample& s) {
  const auto t = modelTip(p, s.q);
  return {t[0], t[1], t[2]};
}

// The first pr.kin.size() entries of x are deltas, each added to the base parameter it indexes;
// every other parameter keeps its base value.
ArmParameters withDeltas(const Problem& pr, const Eigen::VectorXd& x) {
  ArmParameters p = pr.base;
  for (std::size_t k = 0; k < pr.kin.size(); ++k) p[std::size_t(pr.kin[k])] += x(Eigen::Index(k));
  return p;
}

// A place's point follows the deltas: with all 25 parameters varied, place 2's point is x(31),
// x(32), x(33).
Eigen::Vector3d centre(const Problem& pr, const Eigen::VectorXd& x, int place) {
  return x.segment<3>(Eigen::Index(pr.kin.size()) + 3 * place);
}

// each sample's tip from its place's point, then each length's error, weighted
Eigen::VectorXd residuals(const Problem& pr, const Eigen::VectorXd& x) {
  const ArmParameters p = withDeltas(pr, x);
  const Eigen::Index n = Eigen::Index(pr.samples.size());
  // Three entries per sample, then one per length: 40 samples and 2 lengths give 122 residuals.
  Eigen::VectorXd r(3 * n + Eigen::Index(pr.lengths.size()));
  for (Eigen::Index i = 0; i < n; ++i) {
    const Sample& s = pr.samples[std::size_t(i)];
    r.segment<3>(3 * i) = tipOf(p, s) - centre(pr, x, s.place);
  }
  for (std::size_t k = 0; k < pr.lengths.size(); ++k) {
    const KnownLength& l = pr.lengths[k];
    r(3 * n + Eigen::Index(k)) =
        pr.lengthWeight[k] * ((centre(pr, x, l.from) - centre(pr, x, l.to)).norm() - l.mm);
  }
  return r;
}

Eigen::MatrixXd jacobian(const Problem& pr, const Eigen::VectorXd& x) {
  // Forward differences, one residual evaluation per column plus the base one. Twist, zero and
  // beta columns are in radians and take a smaller step than the mm columns and the place points.
  const Eigen::VectorXd r0 = residuals(pr, x);
  Eigen::MatrixXd j(r0.size(), x.size());
  for (Eigen::Index c = 0; c < x.size(); ++c) {
    const bool angle = c < Eigen::Index(pr.kin.size()) && isAngleParameter(pr.kin[std::size_t(c)]);
    const double h = angle ? 1e-7 : 1e-5;
    Eigen::VectorXd moved = x;
    moved(c) += h;
    j.col(c) = (residuals(pr, moved) - r0) / h;
  }
  return j;
}

// the kinematic parameters the data determine, by column-pivoted QR of the jacobian with
// every column scaled to unit length and the places' points projected out. false (with
// the reason) when too few are determined
bool chooseParameters(Problem& pr, const ArmCalibrationLimits& limits, ArmCalibration& out) {
  // Starts with all 25 parameters varied, so the jacobian has a column for each; pr.kin is
  // narrowed further down.
  pr.kin.resize(kArmParameters);
  for (int k = 0; k < kArmParameters; ++k) pr.kin[std::size_t(k)] = k;
  Eigen::VectorXd x = Eigen::VectorXd::Zero(kArmParameters + 3 * pr.places);
  // Each place's point starts at the mean tip of its samples under the base parameters.
  for (int c = 0; c < pr.places; ++c) {
    Eigen::Vector3d sum = Eigen::Vector3d::Zero();
    int n = 0;
    for (const Sample& s : pr.samples)
      if (s.place == c) sum += tipOf(pr.base, s), ++n;
    x.segment<3>(kArmParameters + 3 * c) = sum / n;
  }
  const Eigen::MatrixXd j = jacobian(pr, x);
  // Householder QR gives an orthonormal basis q of the place columns, covering what moving the
  // points can absorb. Subtracting each parameter column's projection onto q leaves only what no
  // place point can imitate.
  const Eigen::MatrixXd centres = j.rightCols(3 * pr.places);
  const Eigen::HouseholderQR<Eigen::MatrixXd> nq(centres);
  // The thin Q: the first centres.cols() columns of the full householder Q.
  const Eigen::MatrixXd q = nq.householderQ() * Eigen::MatrixXd::Identity(j.rows(), centres.cols());
  Eigen::MatrixXd k = j.leftCols(kArmParameters);
  // Unit-length columns let mm and radian parameters be compared on one scale; a zero column stays
  // zero.
  for (Eigen::Index c = 0; c < k.cols(); ++c) {
    const double norm = k.col(c).norm();
    if (norm > 0) k.col(c) /= norm;
  }
  k -= q * (q.transpose() * k);
  Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(k);
  // A pivot smaller than 1/maxCondition of the largest counts as undetermined: with maxCondition
  // 1e3, any pivot under a thousandth of the first.
  qr.setThreshold(1 / limits.maxCondition);
  const Eigen::Index rank = qr.rank();
  pr.kin.clear();
  // The first rank pivoted columns are kept and the rest go to out.left. Both lists are sorted
  // back into parameter order.
  for (Eigen::Index i = 0; i < kArmParameters; ++i)
    (i < rank ? pr.kin : out.left).push_back(int(qr.colsPermutation().indices()(i)));
  std::sort(pr.kin.begin(), pr.kin.end());
  std::sort(out.left.begin(), out.left.end());
  const auto diag = qr.matrixQR().diagonal().cwiseAbs();
  // The ratio of the largest kept pivot to the smallest; infinity when none is kept.
  out.condition = rank > 0 ? diag(0) / diag(rank - 1) : INFINITY;
  if (int(rank) < limits.minDetermined) {
    out.reason = "the data determine only " + std::to_string(rank) +
                 " of the arm's parameters (at least " + std::to_string(limits.minDetermined) +
                 " needed): spread the sockets through the reach and tilt the stylus further";
    return false;
  }
  return true;
}

// levenberg-marquardt with marquardt's scaling (the diagonal of J'J)
Eigen::VectorXd solve(const Problem& pr, Eigen::VectorXd x, int& iterations) {
  double lambda = 1e-3;
  Eigen::VectorXd r = residuals(pr, x);
  for (iterations = 0; iterations < 100; ++iterations) {
    const Eigen::MatrixXd j = jacobian(pr, x);
    const Eigen::MatrixXd jtj = j.transpose() * j;
    const Eigen::VectorXd g = j.transpose() * r;
    bool better = false;
    while (lambda < 1e12) {
      Eigen::MatrixXd a = jtj;
      a.diagonal() += lambda * jtj.diagonal().cwiseMax(1e-12);
      const Eigen::VectorXd step = a.ldlt().solve(-g);
      const Eigen::VectorXd rNew = residuals(pr, x + step);
      if (rNew.squaredNorm() < r.squaredNorm()) {
        x += step;
        const double gain = r.squaredNorm() - rNew.squaredNorm();
        r = rNew;
        lambda = std::max(lambda / 10, 1e-12);
        better = gain > 1e-14 * r.squaredNorm() + 1e-18;
        break;
      }
      lambda *= 10;
    }
    if (!better) break;
  }
  return x;
}

// The rms distance per sample uses only the first 3n residuals, so the length terms do not count.
double rmsOfSamples(const Problem& pr, const Eigen::VectorXd& x) {
  const Eigen::VectorXd r = residuals(pr, x);
  const Eigen::Index n = 3 * Eigen::Index(pr.samples.size());
  return std::sqrt(r.head(n).squaredNorm() / double(pr.samples.size()));
}
}  // namespace

namespace {
// An every of 1 or less picks all. every 4 with phase 3 picks indices 3, 7, 11 and so on, the
// samples problemOf holds out.
bool picked(std::size_t index, int every, int phase) {
  return every <= 1 || int(index % std::size_t(every)) == phase;
}

// the samples' tips of each place, picked
std::vector<std::vector<Point3d>> placeTips(const ArmSession& session, const ArmRecord& record,
                                            const ArmParameters& p, int every, int phase) {
  // Indexed by place in record order, spheres included, so a length's from and to index it
  // directly.
  std::vector<std::vector<Point3d>> tips(record.places.size());
  for (std::size_t k = 0; k < record.places.size(); ++k) {
    const auto& samples = record.places[k].samples;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      if (!picked(i, every, phase)) continue;
      double q[6];
      readingsOf(session, samples[i].data(), q);
      tips[k].push_back(modelTip(p, q));
    }
  }
  return tips;
}

// the largest angle between two stylus directions at a place, degrees
double tiltDegrees(const ArmSession& geometry, const RecordedPlace& place) {
  // A copy, because tipOfCounts writes encoder state into the session. The stylus direction is the
  // third column of the tip transform's rotation.
  ArmSession s = geometry;
  std::vector<Eigen::Vector3d> axes;
  for (const EncoderCounts& c : place.samples) {
    tipOfCounts(s, c);
    axes.emplace_back(s.tipTransform[0][2], s.tipTransform[1][2], s.tipTransform[2][2]);
  }
  double widest = 0;
  for (std::size_t i = 0; i < axes.size(); ++i)
    for (std::size_t j = i + 1; j < axes.size(); ++j)
      widest = std::max(
          widest, std::acos(std::clamp(axes[i].normalized().dot(axes[j].normalized()), -1.0, 1.0)));
  return widest * kDegreesPerRadian;
}

// the refusals that need no fit: "" when the data may determine the arm
std::string refusal(const ArmSession& session, const ArmRecord& record,
                    const ArmCalibrationLimits& limits) {
  std::vector<int> cones;
  for (std::size_t k = 0; k < record.places.size(); ++k)
    if (record.places[k].kind == PlaceKind::cone) cones.push_back(int(k));
  if (record.lengths.empty())
    return "cone data alone cannot fix the arm's scale (a fit on it shrinks the links): "
           "measure at least one known length too (two sockets a known distance apart, or a "
           "ball bar)";
  char why[200];
  if (int(cones.size()) < limits.minPlaces) {
    std::snprintf(why, sizeof why, "%zu cone places; at least %d through the arm's reach",
                  cones.size(), limits.minPlaces);
    return why;
  }
  // The tips use the session's own parameters, with every sample picked.
  const auto tips = placeTips(session, record, parametersOf(session), 1, 0);
  double spread = 0;
  for (int a : cones) {
    const RecordedPlace& place = record.places[std::size_t(a)];
    if (int(place.samples.size()) < limits.minArticulations) {
      std::snprintf(why, sizeof why, "place %d has %zu articulations; at least %d", a + 1,
                    place.samples.size(), limits.minArticulations);
      return why;
    }
    const double tilt = tiltDegrees(session, place);
    if (tilt < limits.minTiltDegrees) {
      std::snprintf(why, sizeof why,
                    "at place %d the stylus turned %.0f degrees; at least %.0f (tilt it further "
                    "every way)",
                    a + 1, tilt, limits.minTiltDegrees);
      return why;
    }
    // spread is the largest distance between any two cone places' mean tips. A place that fails
    // the articulation or tilt test returns before the spread is checked.
    for (int b : cones)
      spread = std::max(spread, distanceBetween(singlePointFigures(tips[std::size_t(a)]).mean,
                                                singlePointFigures(tips[std::size_t(b)]).mean));
  }
  if (spread < limits.minPlaceSpreadMm) {
    std::snprintf(why, sizeof why,
                  "the places lie within %.0f mm of each other; spread them at least %.0f mm "
                  "through the reach",
                  spread, limits.minPlaceSpreadMm);
    return why;
  }
  // Only cone places have a point in the fit, so both ends of a length must be cones.
  for (const KnownLength& l : record.lengths)
    if (record.places[std::size_t(l.from)].kind != PlaceKind::cone ||
        record.places[std::size_t(l.to)].kind != PlaceKind::cone)
      return "a known length must join two cone places";
  return "";
}

// the fit's problem from every sample but those held out (every fourth of each place)
Problem problemOf(const ArmSession& session, const ArmRecord& record) {
  Problem pr;
  pr.base = parametersOf(session);
  std::vector<int> coneIndex(record.places.size(), -1);
  for (std::size_t k = 0; k < record.places.size(); ++k) {
    if (record.places[k].kind != PlaceKind::cone) continue;
    coneIndex[k] = pr.places++;
    const auto& samples = record.places[k].samples;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      // i % 4 == 3 holds out the fourth, eighth and later samples, the same ones coneFigures(...,
      // 4, 3) picks for the held-out figures.
      if (i % 4 == 3) continue;
      Sample s;
      s.place = coneIndex[k];
      readingsOf(session, samples[i].data(), s.q);
      pr.samples.push_back(s);
    }
  }
  for (KnownLength l : record.lengths) {
    // n counts every sample, held out ones included. The weight sqrt(n) squares to n in the cost:
    // with 12 and 10 samples, the length weighs as much as 10 sample residuals.
    const double n = double(std::min(record.places[std::size_t(l.from)].samples.size(),
                                     record.places[std::size_t(l.to)].samples.size()));
    // Lengths are renumbered into cone indices. calibrateArm calls refusal first, which refuses a
    // length with a non-cone end, so coneIndex is never -1 here.
    l.from = coneIndex[std::size_t(l.from)];
    l.to = coneIndex[std::size_t(l.to)];
    pr.lengths.push_back(l);
    // a length stands for both of its places' points: as heavy as their samples
    pr.lengthWeight.push_back(std::sqrt(n));
  }
  return pr;
}
}  // namespace

// twoSigma is pooled over the cone places only. The lengths use tips in record order, skip a
// length whose end has no picked sample, and keep the signed error largest in size.
HeldOutFigures coneFigures(const ArmSession& session, const ArmRecord& record,
                           const ArmParameters& p, int keepEvery, int keepPhase) {
  const auto tips = placeTips(session, record, p, keepEvery, keepPhase);
  std::vector<std::vector<Point3d>> cones;
  HeldOutFigures f;
  for (std::size_t k = 0; k < tips.size(); ++k)
    if (record.places[k].kind == PlaceKind::cone) {
      cones.push_back(tips[k]);
      f.samples += int(tips[k].size());
    }
  f.twoSigma = pooledSinglePoint(cones).twoSigma;
  for (const KnownLength& l : record.lengths) {
    const auto& a = tips[std::size_t(l.from)];
    const auto& b = tips[std::size_t(l.to)];
    if (a.empty() || b.empty()) continue;
    const double e = distanceBetween(singlePointFigures(a).mean, singlePointFigures(b).mean) - l.mm;
    if (std::fabs(e) > std::fabs(f.lengthError)) f.lengthError = e;
  }
  return f;
}

ArmCalibration calibrateArm(const ArmSession& session, const ArmRecord& record,
                            const ArmCalibrationLimits& limits) {
  ArmCalibration out;
  out.before = out.after = parametersOf(session);
  // The data are refused before any fit is built, and fitted stays false on every early return.
  out.reason = refusal(session, record, limits);
  if (!out.reason.empty()) return out;
  Problem pr = problemOf(session, record);
  if (!chooseParameters(pr, limits, out)) return out;
  out.determined = pr.kin;

  // The same start as in chooseParameters, but only the kept parameters get deltas, all of them
  // zero.
  Eigen::VectorXd x = Eigen::VectorXd::Zero(Eigen::Index(pr.kin.size()) + 3 * pr.places);
  for (int c = 0; c < pr.places; ++c) {
    Eigen::Vector3d sum = Eigen::Vector3d::Zero();
    int n = 0;
    for (const Sample& s : pr.samples)
      if (s.place == c) sum += tipOf(pr.base, s), ++n;
    x.segment<3>(Eigen::Index(pr.kin.size()) + 3 * c) = sum / n;
  }
  out.rmsBefore = rmsOfSamples(pr, x);
  x = solve(pr, x, out.iterations);
  out.rmsAfter = rmsOfSamples(pr, x);
  out.after = withDeltas(pr, x);
  // Phase 3 of every 4 picks just the samples the fit never saw, so these figures test the fit on
  // fresh data.
  out.heldBefore = coneFigures(session, record, out.before, 4, 3);
  out.heldAfter = coneFigures(session, record, out.after, 4, 3);
  out.fitted = true;
  return out;
}
