#pragma once
// the arm's kinematics in double precision with its parameters as numbers to vary: the
// chain the session computes (see kinematics.h), for fitting the parameters to measured
// data. 25 parameters: link lengths A, offsets D, twists alpha, joint zeros (6 each) and
// beta, the extra rotation of the third link.
#include <array>

#include "arm/arm_session.h"

constexpr int kArmParameters = 25;
using ArmParameters = std::array<double, kArmParameters>;
// the index of each family's first parameter; link i is first + i
enum ArmParameterFamily {
  kLengthParam = 0,
  kOffsetParam = 6,
  kTwistParam = 12,
  kZeroParam = 18,
  kBetaParam = 24
};

// the geometry the session has in force (mm, radians), corrections included
ArmParameters parametersOf(const ArmSession& session);
// "A3", "Zero2", "Beta": the parameter's key in SVARM.DAT
const char* parameterName(int index);
bool isAngleParameter(int index);

// the tip (mm) for joint readings in radians (counts times radians per count, before any
// joint zero): the zeros are in the parameters
std::array<double, 3> modelTip(const ArmParameters& p, const double readings[6]);
// the readings of one sample's counts
void readingsOf(const ArmSession& session, const int counts[6], double readings[6]);
