#pragma once
// kinematic calibration of the arm: the link lengths, offsets, twists, joint zeros and
// beta that make the articulations at each cone socket meet in one point and the known
// lengths between sockets come out right, found by levenberg-marquardt. cone data alone
// cannot fix the arm's scale (a smaller arm meets in smaller places as well), so at least
// one known length is needed. parameters the data cannot tell apart (a turn of the whole
// arm about its base, a shift along two parallel joints) are left as they are; which
// ones, and how well the rest are determined, is part of the result.
#include <string>
#include <vector>

#include "arm/arm_model.h"
#include "arm/arm_record.h"

struct ArmCalibrationLimits {
  int minPlaces = 3;
  int minArticulations = 10;
  double minPlaceSpreadMm = 150;  // the largest distance between two places' points
  double minTiltDegrees = 20;     // how far the stylus turned at each place
  int minDetermined = 12;         // parameters the data must determine
  double maxCondition = 1e3;      // of the scaled parameters kept
};

// single-point spread and length errors of one set of samples, mm
struct HeldOutFigures {
  double twoSigma = 0;     // pooled over the cone places
  double lengthError = 0;  // the largest in size
  int samples = 0;
};

struct ArmCalibration {
  bool fitted = false;
  std::string reason;  // why the data were refused, else ""
  ArmParameters before{}, after{};
  std::vector<int> determined;  // the parameters fitted
  std::vector<int> left;        // those the data do not determine
  double condition = 0;
  int iterations = 0;
  double rmsBefore = 0, rmsAfter = 0;    // fitted samples' distances from their place's point
  HeldOutFigures heldBefore, heldAfter;  // every fourth articulation, kept out of the fit
};

// `session` holds the geometry the samples were taken with (replaySession)
ArmCalibration calibrateArm(const ArmSession& session, const ArmRecord& record,
                            const ArmCalibrationLimits& limits = {});

// the figures of a place's samples with these parameters: for verification and the
// held-out report; samples picks which (every one when empty)
HeldOutFigures coneFigures(const ArmSession& session, const ArmRecord& record,
                           const ArmParameters& p, int keepEvery = 1, int keepPhase = 0);
