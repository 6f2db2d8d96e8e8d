#include "arm/pivot_calibration.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <random>

#include "arm/kinematics.h"

namespace {
const double kPi = 3.14159265358979323846;

// a six-link arm of about 600 mm reach, in millimetres, as a session holds it
ArmSession armGeometry() {
  ArmSession g;
  armSetup(g);
  const float alpha[6] = {0, float(-kPi / 2), 0, float(-kPi / 2), float(kPi / 2), float(-kPi / 2)};
  const float a[6] = {0, 0, 254, 15.24f, 0, 0};
  const float d[6] = {127, 0, 25.4f, 241.3f, 0, 88.9f};
  for (int i = 0; i < 6; ++i) g.alpha[i] = alpha[i], g.A[i] = a[i], g.D[i] = d[i];
  updateTwistTrig(g);
  return g;
}

Eigen::Vector3d tip(const ArmSession& g, const double q[6], const StylusCorrection& c) {
  float f[6];
  for (int i = 0; i < 6; ++i) f[i] = float(q[i]);
  const Vector3 t = correctedTip(g, f, c);
  return {t[0], t[1], t[2]};
}

// joints 1-3 moved so the true tip (geometry plus `truth`) is on the pivot, for the wrist
// angles given in q[3], q[4]; newton from the pose before
bool placeTip(const ArmSession& g, const StylusCorrection& truth, const Eigen::Vector3d& pivot,
              double q[6]) {
  for (int it = 0; it < 60; ++it) {
    const Eigen::Vector3d e = pivot - tip(g, q, truth);
    if (e.norm() < 5e-3) return true;  // the kinematics are single precision
    Eigen::Matrix3d j;
    for (int c = 0; c < 3; ++c) {
      double moved[6];
      std::copy(q, q + 6, moved);
      moved[c] += 1e-3;
      j.col(c) = (tip(g, moved, truth) - tip(g, q, truth)) / 1e-3;
    }
    Eigen::Vector3d dq = j.colPivHouseholderQr().solve(e);
    if (dq.norm() > 0.2) dq *= 0.2 / dq.norm();  // small steps stay on one branch
    for (int c = 0; c < 3; ++c) q[c] = std::remainder(q[c] + dq[c], 2 * kPi);
  }
  return false;
}

struct Sweep {
  int samples = 120;
  double coneDegrees = 30;   // wrist swing, each of its two joints
  double noiseCounts = 0.5;  // encoder noise, counts of a 14-bit encoder (sigma)
  double slipMm = 0;         // the tip moves this far half way through
};

// the pivot is where the true tip is in the resting pose; the sweep starts there and
// moves in small steps, so each pose is found from the one before
std::vector<PivotSample> pivotSamples(const ArmSession& g, const StylusCorrection& truth,
                                      const Sweep& sweep, Eigen::Vector3d* pivotOut = nullptr) {
  std::mt19937 rng(1);
  std::normal_distribution<double> noise(0, sweep.noiseCounts * 2 * kPi / 16384);
  // the stylus held 30 cm in front of the base, 10 cm above it
  const double rest[6] = {-0.063, -0.472, 0.237, 0.277, -2.872, 0.3};
  double q[6];
  std::copy(rest, rest + 6, q);
  const Eigen::Vector3d pivot = tip(g, q, truth);
  if (pivotOut) *pivotOut = pivot;
  std::vector<PivotSample> out;
  for (int i = 0; i < sweep.samples; ++i) {
    // the stylus circles twice round its cone while tilting in and out
    const double phase = 4 * kPi * i / sweep.samples;
    const double tilt =
        sweep.coneDegrees * kPi / 180 * (0.4 + 0.6 * std::fabs(std::sin(phase / 3)));
    q[3] = rest[3] + tilt * std::cos(phase);
    q[4] = rest[4] + tilt * std::sin(phase);
    const Eigen::Vector3d p =
        i >= sweep.samples / 2 ? pivot + Eigen::Vector3d(sweep.slipMm, 0, 0) : pivot;
    EXPECT_TRUE(placeTip(g, truth, p, q));
    PivotSample s;
    for (int k = 0; k < 6; ++k) s.jointAngles[k] = float(q[k] + noise(rng));
    out.push_back(s);
  }
  return out;
}
}  // namespace

TEST(PivotCalibration, RecoversStylusOffsetsFromNoisySweeps) {
  const ArmSession g = armGeometry();
  struct Case {
    StylusCorrection truth;
    double noiseCounts;
  } cases[] = {
      {{0, 0, 0}, 0.5},  {{2.5, 0, 0}, 0.5},    {{0, -1.5, 0}, 0.5}, {{0, 0, 3}, 0.5},
      {{4, 3, -5}, 0.5}, {{-6, 2.2, 1.1}, 1.0}, {{1, -1, 1}, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.truth.d5 << " " << c.truth.d4 << " " << c.truth.a5
                                    << " noise " << c.noiseCounts);
    Sweep sweep;
    sweep.noiseCounts = c.noiseCounts;
    Eigen::Vector3d pivot;
    const PivotFit fit = fitPivot(g, pivotSamples(g, c.truth, sweep, &pivot));
    ASSERT_EQ(fit.outcome, PivotOutcome::fitted) << fit.reason;
    EXPECT_NEAR(fit.correction.d5, c.truth.d5, 0.1);
    EXPECT_NEAR(fit.correction.d4, c.truth.d4, 0.1);
    EXPECT_NEAR(fit.correction.a5, c.truth.a5, 0.1);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(fit.pivot[size_t(k)], pivot[k], 0.1);
    EXPECT_LT(fit.after.rms, 0.2);
    EXPECT_LE(fit.after.rms, fit.before.rms + 1e-9);
    EXPECT_LE(fit.after.rms, fit.after.largest);
    if (std::fabs(c.truth.d5) + std::fabs(c.truth.d4) + std::fabs(c.truth.a5) > 1) {
      EXPECT_GT(fit.before.rms, 3 * fit.after.rms);
    }
  }
}

// the tips are spread only by the miscalibration: with the truth applied they agree
TEST(PivotCalibration, CorrectedTipFollowsTheSessionsKinematics) {
  ArmSession g = armGeometry();
  const double q[6] = {0.3, -0.7, 1.4, 0.2, 0.9, -0.4};
  const StylusCorrection c{1.5, -2, 0.75};
  const Eigen::Vector3d corrected = tip(g, q, c);
  g.D[5] += 1.5f, g.D[4] += 2.0f, g.A[5] += 0.75f;
  for (int i = 0; i < 6; ++i) g.jointAngles[i] = float(q[i]);
  g.link.encoderUpdated[0] = g.link.encoderUpdated[5] = true;
  computeTip(g);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(corrected[k], g.tip[k], 1e-4);
}

TEST(PivotCalibration, RefusesWhatCannotTellTheCorrectionsApart) {
  const ArmSession g = armGeometry();
  Sweep few;
  few.samples = 8;
  Sweep narrow;
  narrow.coneDegrees = 2;
  const PivotFit tooFew = fitPivot(g, pivotSamples(g, {1, 1, 1}, few));
  EXPECT_EQ(tooFew.outcome, PivotOutcome::tooFewSamples);
  EXPECT_NE(tooFew.reason.find("too few samples: 8"), std::string::npos) << tooFew.reason;
  const PivotFit tooNarrow = fitPivot(g, pivotSamples(g, {1, 1, 1}, narrow));
  EXPECT_EQ(tooNarrow.outcome, PivotOutcome::tooLittleTurn);
  EXPECT_NE(tooNarrow.reason.find("turned too little"), std::string::npos) << tooNarrow.reason;
  // a stylus that never turns, however long it is held
  std::vector<PivotSample> still(200, pivotSamples(g, {}, few)[0]);
  const PivotFit stillFit = fitPivot(g, still);
  EXPECT_EQ(stillFit.outcome, PivotOutcome::tooLittleTurn);
  EXPECT_NEAR(stillFit.turnDegrees, 0, 1e-3);
  EXPECT_EQ(fitPivot(g, {}).outcome, PivotOutcome::tooFewSamples);
}

// a tip that slips in the hole fits badly whatever the corrections: the residual shows it
TEST(PivotCalibration, SlippedTipLeavesALargeResidual) {
  const ArmSession g = armGeometry();
  Sweep slipped;
  slipped.slipMm = 3;
  const PivotFit fit = fitPivot(g, pivotSamples(g, {1, 0, 0}, slipped));
  ASSERT_EQ(fit.outcome, PivotOutcome::fitted);
  EXPECT_GT(fit.after.rms, 0.8);
}

TEST(PivotCalibration, ProgressTurnMatchesTheFit) {
  const ArmSession g = armGeometry();
  const std::vector<PivotSample> samples = pivotSamples(g, {2, 1, 0}, Sweep());
  PivotProgress progress(g);
  EXPECT_EQ(progress.turnDegrees(), 0);
  for (const PivotSample& s : samples) progress.add(s);
  EXPECT_EQ(progress.samples(), int(samples.size()));
  EXPECT_NEAR(progress.turnDegrees(), fitPivot(g, samples).turnDegrees, 1e-6);
  EXPECT_GT(progress.turnDegrees(), 10);
}
