/*
 * Rebuilds the tip position as a product of six link transforms from a flat array of 25
 * parameters, so calibration can vary each parameter on its own. parametersOf fills that array
 * from the session in the family order the header's indices fix.
 */
#include "arm/arm_model.h"

#include <cmath>

namespace {
struct Affine {
  double m[3][4];
};

// Multiplies 3x4 affine matrices as if each had a bottom row of 0 0 0 1, so the translation column
// also adds x's own translation.
Affine product(const Affine& x, const Affine& y) {
  Affine c;
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 4; ++k)
      c.m[r][k] = x.m[r][0] * y.m[0][k] + x.m[r][1] * y.m[1][k] + x.m[r][2] * y.m[2][k] +
                  (k == 3 ? x.m[r][3] : 0);
  return c;
}

// RotX(alpha) TransX(a) RotY(beta) RotZ(theta) TransZ(d), as the session builds it
Affine link(double alpha, double a, double beta, double theta, double d) {
  const double ct = std::cos(theta), st = std::sin(theta), ca = std::cos(alpha),
               sa = std::sin(alpha), cb = std::cos(beta), sb = std::sin(beta);
  return {{{ct * cb, -st * cb, sb, a + sb * d},
           {ca * st + sa * sb * ct, ca * ct - sa * sb * st, -sa * cb, -sa * cb * d},
           {sa * st - ca * sb * ct, sa * ct + ca * sb * st, ca * cb, ca * cb * d}}};
}

const char* const kNames[kArmParameters] = {
    "A1",    "A2",    "A3",    "A4",     "A5",     "A6",     "D1",     "D2",     "D3",
    "D4",    "D5",    "D6",    "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6",
    "Zero1", "Zero2", "Zero3", "Zero4",  "Zero5",  "Zero6",  "Beta"};
}  // namespace

ArmParameters parametersOf(const ArmSession& s) {
  ArmParameters p{};
  for (int i = 0; i < 6; ++i) {
    p[std::size_t(kLengthParam + i)] = s.A[i];
    p[std::size_t(kOffsetParam + i)] = s.D[i];
    p[std::size_t(kTwistParam + i)] = s.alpha[i];
    p[std::size_t(kZeroParam + i)] = s.jointZero[i];
  }
  p[kBetaParam] = s.beta;
  return p;
}

const char* parameterName(int index) { return kNames[index]; }
// Angle parameters are every index from 12 on: twists, zeros and beta.
bool isAngleParameter(int index) { return index >= kTwistParam; }

std::array<double, 3> modelTip(const ArmParameters& p, const double q[6]) {
  Affine chain = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  for (int i = 0; i < 6; ++i) {
    const auto at = [&](int family) { return p[std::size_t(family + i)]; };
    // Beta enters only on the third link (i == 2), and each joint's angle is its reading plus its
    // zero.
    chain = product(chain, link(at(kTwistParam), at(kLengthParam), i == 2 ? p[kBetaParam] : 0,
                                q[i] + at(kZeroParam), at(kOffsetParam)));
  }
  return {chain.m[0][3], chain.m[1][3], chain.m[2][3]};
}

void readingsOf(const ArmSession& s, const int counts[6], double q[6]) {
  for (int i = 0; i < 6; ++i)
    q[i] = double(unsigned(counts[i]) & unsigned(s.link.maxCount[i])) * double(s.radPerCount[i]);
}
