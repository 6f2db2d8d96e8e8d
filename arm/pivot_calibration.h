#pragma once
// stylus tip calibration by pivoting. the tip rests in a small conical hole while the
// operator swings the stylus around it, so every sample should give the same tip. the
// stylus corrections of SVTIP.DAT (D5Delta, D4Delta, A5Delta) and the pivot point that
// make the samples agree best are found by least squares, through the session's own
// forward kinematics: what is calibrated is exactly what the digitiser computes.
#include <array>
#include <string>
#include <vector>

#include "arm/arm_session.h"

using Vector3 = std::array<double, 3>;

// one sample: the joint angles the session decoded (radians, as it stores them)
struct PivotSample {
  float jointAngles[6] = {};
};

// stylus corrections in millimetres, in the sense of SVTIP.DAT's keys: d5 is added to
// D[5], d4 subtracted from D[4], a5 added to A[5]
struct StylusCorrection {
  double d5 = 0, d4 = 0, a5 = 0;
};

// distances of the sample tips from the pivot point, mm
struct PivotResidual {
  double rms = 0;
  double largest = 0;
};

struct PivotLimits {
  int minSamples = 30;
  // how far the least-turned direction of the stylus must have turned (see
  // PivotProgress::turnDegrees) for the three corrections to be told apart
  double minTurnDegrees = 10;
};

enum class PivotOutcome { fitted, tooFewSamples, tooLittleTurn };

struct PivotFit {
  PivotOutcome outcome = PivotOutcome::tooFewSamples;
  std::string reason;  // why there is no fit; empty when fitted
  int samples = 0;     // the samples fitted
  int dropped = 0;     // the samples left out as damaged (far from the others)
  double turnDegrees = 0;
  // with the geometry in force: the tips' centroid and their spread around it
  Vector3 pivotBefore = {};
  PivotResidual before;
  // the fit: corrections on top of the geometry in force, the pivot point (arm base
  // axes, mm) and the spread of the corrected tips around it
  StylusCorrection correction;
  Vector3 pivot = {};
  PivotResidual after;
};

// the tip for one sample's joint angles with the session's geometry and a correction on
// top, computed by the session's kinematics
Vector3 correctedTip(const ArmSession& geometry, const float jointAngles[6],
                     const StylusCorrection& correction);

// what the operator sees while sweeping: samples so far and how far the stylus has
// turned, cheap enough to update on every sample
class PivotProgress {
 public:
  explicit PivotProgress(const ArmSession& geometry);
  void add(const PivotSample& sample);
  int samples() const { return samples_; }
  // the turn of the stylus in its least-turned direction, degrees: the tips a 1 mm error
  // in the weakest combination of corrections would spread by, as an angle. 0 until the
  // stylus has turned about two different axes, since one axis alone leaves one
  // correction unseen
  double turnDegrees() const;

 private:
  ArmSession geometry_;
  ArmSession scratch_;  // the kinematics' working copy
  int samples_ = 0;
  double sum_[3][3] = {};    // sum of the sensitivities
  double sumSq_[3][3] = {};  // sum of their products
};

// robust: samples far from the others (damaged on the line) are left out first, by their
// distance from the tips' median point, then by their distance after the fit, and counted
PivotFit fitPivot(const ArmSession& geometry, const std::vector<PivotSample>& samples,
                  const PivotLimits& limits = {});
