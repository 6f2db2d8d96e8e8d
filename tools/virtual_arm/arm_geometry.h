#pragma once
// the virtual arm's own build: a passive six-link measuring arm of about 600 mm reach.
// the geometry is held in the module's wire units (twists in pi/32768 rad, lengths and
// offsets in thousandths of an inch), so what the host decodes is exactly what we use.
#include <string>

#include "model/muscle/point3.h"

constexpr int kJoints = 6;
constexpr int kCountsPerTurn = 16384;  // 14-bit encoders: maxCount 16383

struct ArmGeometry {
  int twist[kJoints];   // link twist, pi/32768 rad
  int length[kJoints];  // link length, 1/1000 inch
  int offset[kJoints];  // link offset, 1/1000 inch
  int beta;             // extra rotation of the third link, pi/32768 rad
  // how far the true stylus differs from what the parameter block reports, mm, in the
  // sense of the host's tip-offset file: d5 added to the last offset, d4 subtracted from
  // the fifth, a5 added to the last length. the block never shows it; the tip does
  double stylusD5 = 0, stylusD4 = 0, stylusA5 = 0;
  // kinematic faults: how far the true arm differs from what the block reports (mm and
  // radians, each added to the reported value; a zero fault is added to the joint's
  // reading). the fit of the host's calibration should find exactly these
  double faultLength[kJoints] = {}, faultOffset[kJoints] = {};
  double faultTwist[kJoints] = {}, faultZero[kJoints] = {};
  double faultBeta = 0;
  // encoder resolution: counts a turn (a power of two up to the wire's 14 bits)
  int countsPerTurn = kCountsPerTurn;
};

// every length and offset off by up to mm and every twist, joint zero and beta by up to
// degrees, each drawn evenly from its range with a fixed seed (a run can be repeated)
void injectKinematicErrors(ArmGeometry& g, double mm, double degrees, unsigned seed);

// the arm we build; withBeta gives the third link a small extra rotation (1 degree)
ArmGeometry defaultArmGeometry(bool withBeta);

// the 36 bytes of the parameter block: eighteen words, high byte first
std::string parameterBlock(const ArmGeometry& g);
// the extended block: beta as a word, then a reserved word
std::string extendedBlock(const ArmGeometry& g);

double wireAngle(int word);     // radians
double wireLengthMm(int word);  // millimetres

// the true stylus tip in the arm's base axes (mm) for joint angles in radians
Point3 forwardTip(const ArmGeometry& g, const double angles[kJoints]);
// the same geometry as the parameter block reports it: the stylus as built, no offsets
// and no kinematic faults
ArmGeometry reportedGeometry(ArmGeometry g);

// encoder count of an angle (nearest count, one full turn wraps to 0) and back
int angleToCount(double radians, int countsPerTurn = kCountsPerTurn);
double countToAngle(int count, int countsPerTurn = kCountsPerTurn);
