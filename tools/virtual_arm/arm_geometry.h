#pragma once
// the virtual arm's own build: a passive six-link measuring arm of about 600 mm reach.
// the geometry is held in the module's wire units (twists in pi/32768 rad, lengths and
// offsets in thousandths of an inch), so what the host decodes is exactly what we use.
#include <string>

#include "model/point3.h"

constexpr int kJoints = 6;
constexpr int kCountsPerTurn = 16384;  // 14-bit encoders: maxCount 16383

struct ArmGeometry {
  int twist[kJoints];   // link twist, pi/32768 rad
  int length[kJoints];  // link length, 1/1000 inch
  int offset[kJoints];  // link offset, 1/1000 inch
  int beta;             // extra rotation of the third link, pi/32768 rad
};

// the arm we build; withBeta gives the third link a small extra rotation (1 degree)
ArmGeometry defaultArmGeometry(bool withBeta);

// the 36 bytes of the parameter block: eighteen words, high byte first
std::string parameterBlock(const ArmGeometry& g);
// the extended block: beta as a word, then a reserved word
std::string extendedBlock(const ArmGeometry& g);

double wireAngle(int word);     // radians
double wireLengthMm(int word);  // millimetres

// stylus tip in the arm's base axes (mm) for joint angles in radians
Point3 forwardTip(const ArmGeometry& g, const double angles[kJoints]);

// encoder count of an angle (nearest count, one full turn wraps to 0) and back
int angleToCount(double radians);
double countToAngle(int count);
