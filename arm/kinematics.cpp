/*
 * Turns decoded encoder counts into joint angles and chains six link matrices into the stylus tip
 * pose, all held in one ArmSession. The intended order is: updateTwistTrig after the geometry
 * changes, then updateJointAngles and computeTip for each packet. computeTip reads the cached
 * twist sines and cosines and the joint angles, and writes every link matrix, each joint origin,
 * the tip transform and the tip.
 */
#include "arm/kinematics.h"

#include <cmath>
#include <cstring>

#include "model/units.h"

namespace {
using Mat = double[4][4];

void store(const Mat m, float out[4][4]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[r][c] = float(m[r][c]);
}

// RotX(alpha) TransX(a) RotY(beta) RotZ(theta) TransZ(d); beta 0 gives the general form
void buildLink(const ArmSession& s, int i, double cb, double sb, float out[4][4]) {
  const double ct = s.cosJoint[i], st = s.sinJoint[i];
  const double ca = s.cosTwist[i], sa = s.sinTwist[i];
  const double a = s.A[i], d = s.D[i];
  // With cb 1 and sb 0 the rows reduce to (ct, -st, 0, a), (ca·st, ca·ct, -sa, -sa·d) and (sa·st,
  // sa·ct, ca, ca·d), which is the plain modified form.
  const Mat m = {{ct * cb, -st * cb, sb, a + sb * d},
                 {ca * st + sa * sb * ct, ca * ct - sa * sb * st, -sa * cb, -sa * cb * d},
                 {sa * st - ca * sb * ct, sa * ct + ca * sb * st, ca * cb, ca * cb * d},
                 {0, 0, 0, 1}};
  store(m, out);
}

// c = x * y for affine matrices; the last rows of x and y are not read
void affineProduct(const float x[4][4], const float y[4][4], float c[4][4]) {
  // The bottom row of both inputs is taken as 0 0 0 1, so the translation column adds x's own
  // translation. The whole product is finished in m before store writes it, so c may alias x or y.
  Mat m = {};
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 4; ++k) {
      double v = 0;
      for (int j = 0; j < 3; ++j) v += double(x[r][j]) * double(y[j][k]);
      m[r][k] = k == 3 ? v + double(x[r][3]) : v;
    }
  }
  m[3][3] = 1;
  store(m, c);
}
}  // namespace

void updateTwistTrig(ArmSession& s) {
  for (int i = 0; i < 6; ++i) {
    s.cosTwist[i] = float(std::cos(double(s.alpha[i])));
    s.sinTwist[i] = float(std::sin(double(s.alpha[i])));
  }
}

void updateJointAngles(ArmSession& s) {
  const HciLink& l = s.link;
  auto update = [&](int i) {
    // With maxCount 4095, a reading of 4100 masks to 4, so a count that wraps past one turn lands
    // back in range.
    const unsigned n = unsigned(l.encoder[i]) & unsigned(l.maxCount[i]);
    const float f = float(n);
    // a calibrated joint zero (SVARM.DAT) shifts every reading of that joint
    s.jointAngles[i] = f * s.radPerCount[i] + s.jointZero[i];
    // The zero is kept in radians and converted here, so both angle arrays share one offset.
    s.jointAnglesDeg[i] = f * s.degPerCount[i] + float(double(s.jointZero[i]) * kDegreesPerRadian);
  };
  // A joint group whose counts did not arrive keeps its previous angles.
  if (l.encoderUpdated[0])
    for (int i = 0; i < 3; ++i) update(i);
  if (l.encoderUpdated[5])
    for (int i = 3; i < 6; ++i) update(i);
}

void computeTip(ArmSession& s) {
  // Sines of joints 4-6 are left as they were when no sixth count came, yet all six link matrices
  // are rebuilt below.
  const int joints = s.link.encoderUpdated[5] ? 6 : 3;
  for (int i = 0; i < joints; ++i) {
    s.sinJoint[i] = float(std::sin(double(s.jointAngles[i])));
    s.cosJoint[i] = float(std::cos(double(s.jointAngles[i])));
  }
  const double cb = std::cos(double(s.beta)), sb = std::sin(double(s.beta));
  // Only the third link (index 2) gets the beta tilt; every other link receives cos 1 and sin 0.
  for (int i = 0; i < 6; ++i)
    buildLink(s, i, i == 2 ? cb : 1.0, i == 2 ? sb : 0.0, s.linkMatrix[i]);

  float p[4][4];
  std::memcpy(p, s.linkMatrix[0], sizeof p);
  // After step k, p is the product of links 0 through k, so its translation column is the origin
  // of frame k+1 in base axes.
  for (int k = 0; k < 6; ++k) {
    if (k > 0) {
      float next[4][4];
      affineProduct(p, s.linkMatrix[k], next);
      std::memcpy(p, next, sizeof p);
    }
    for (int r = 0; r < 3; ++r) s.jointOrigins[k][r] = p[r][3];
  }
  std::memcpy(s.tipTransform, p, sizeof p);
  // The tip is the same point as jointOrigins[5].
  for (int r = 0; r < 3; ++r) s.tip[r] = p[r][3];
}
