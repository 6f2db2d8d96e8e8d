/*
 * Checks the arm's forward kinematics: updateJointAngles turns the encoder counts in the session's
 * link into joint angles, and computeTip chains one matrix per link into linkMatrix, jointOrigins,
 * tipTransform and tip. Each test edits the geometry (A, D, alpha, beta), then calls
 * updateTwistTrig so the cached twist trigonometry matches, then sets counts, then samples.
 * Hand-worked cases pin the axis conventions, and randomized trials are compared against an
 * independent double-precision chain of 4x4 products.
 */
#include "arm/kinematics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>

namespace {
const double kPi = 3.14159265358979323846;

// a session whose joints run one full turn per 16384 counts, all geometry zero
ArmSession zeroSession() {
  // At 16384 counts per turn, one count is 2π/16384 radians. Every length and twist is zero, so
  // any tip offset seen in a test comes only from its own setup.
  ArmSession s;
  for (int i = 0; i < 6; ++i) {
    s.link.maxCount[i] = 16383;
    s.radPerCount[i] = float(2 * kPi / 16384);
    s.degPerCount[i] = float(360.0 / 16384);
  }
  // Geometry starts at zero here, and the tests call updateTwistTrig again after they change alpha
  // or beta.
  updateTwistTrig(s);
  return s;
}

// The first five encoders are always marked fresh. The sixth flag lets a test see how a sample
// without the wrist's full set of counts is treated.
void setCounts(ArmSession& s, const int (&counts)[6], bool sixth = true) {
  for (int i = 0; i < 6; ++i) s.link.encoder[i] = counts[i];
  for (int i = 0; i < 5; ++i) s.link.encoderUpdated[i] = true;
  s.link.encoderUpdated[5] = sixth;
}

// updateJointAngles must run first, because computeTip builds the chain from the angles and sines
// it stores.
void sample(ArmSession& s) {
  updateJointAngles(s);
  computeTip(s);
}

// independent reference: full 4x4 double products of elementary transforms
using M4 = std::array<std::array<double, 4>, 4>;
// The matrices are row-major with the translation in column 3, which is the layout the session's
// tipTransform is read with.
M4 identity() {
  M4 m{};
  for (int i = 0; i < 4; ++i) m[i][i] = 1;
  return m;
}
// Computes the ordinary product x times y, so a chain multiplied left to right applies its
// rightmost transform to a point first.
M4 mul(const M4& x, const M4& y) {
  M4 c{};
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k)
      for (int j = 0; j < 4; ++j) c[r][k] += x[r][j] * y[j][k];
  return c;
}
M4 rotX(double a) {
  M4 m = identity();
  // Right-handed about x: a quarter turn maps +z to −y, which the twist case below relies on.
  m[1][1] = std::cos(a), m[1][2] = -std::sin(a), m[2][1] = std::sin(a), m[2][2] = std::cos(a);
  return m;
}
M4 rotY(double a) {
  M4 m = identity();
  // About y, a quarter turn maps +z to +x, which the beta case relies on.
  m[0][0] = std::cos(a), m[0][2] = std::sin(a), m[2][0] = -std::sin(a), m[2][2] = std::cos(a);
  return m;
}
M4 rotZ(double a) {
  M4 m = identity();
  m[0][0] = std::cos(a), m[0][1] = -std::sin(a), m[1][0] = std::sin(a), m[1][1] = std::cos(a);
  return m;
}
M4 trans(double x, double y, double z) {
  M4 m = identity();
  m[0][3] = x, m[1][3] = y, m[2][3] = z;
  return m;
}
}  // namespace

TEST(Kinematics, WorkedCases) {
  struct Case {
    const char* name;
    std::function<void(ArmSession&)> setup;
    int counts[6];
    float tip[3];
  };
  // In the first case every offset is zero, so the tip stays at the origin whatever the counts. In
  // the twist case, alpha[1] of π/2 carries D[1]'s 3 along z to y = −3. In the beta case, beta of
  // π/2 tilts D[2]'s 1 along z into x = 1.
  const Case cases[] = {
      {"zero geometry stays at the origin",
       [](ArmSession&) {},
       {1000, 5000, 9000, 12000, 300, 16000},
       {0, 0, 0}},
      {"link length and tip offset",
       [](ArmSession& s) { s.A[0] = 10, s.D[5] = 5; },
       {0, 0, 0, 0, 0, 0},
       {10, 0, 5}},
      {"twist turns an offset into -y",
       [](ArmSession& s) { s.alpha[1] = float(kPi / 2), s.D[1] = 3; },
       {0, 0, 0, 0, 0, 0},
       {0, -3, 0}},
      {"beta tilts the third link's offset into x",
       [](ArmSession& s) { s.beta = float(kPi / 2), s.D[2] = 1; },
       {0, 0, 0, 0, 0, 0},
       {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArmSession s = zeroSession();
    c.setup(s);
    updateTwistTrig(s);
    setCounts(s, c.counts);
    sample(s);
    for (int r = 0; r < 3; ++r) {
      EXPECT_NEAR(s.tip[r], c.tip[r], 1e-5);
      // The tip must equal both the last joint origin and the transform's translation column
      // exactly, not just nearly.
      EXPECT_EQ(s.tip[r], s.jointOrigins[5][r]);
      EXPECT_EQ(s.tip[r], s.tipTransform[r][3]);
    }
    EXPECT_EQ(s.tipTransform[3][3], 1.0f);
  }
}

// With zero geometry each link matrix is a rotation about z by its joint angle alone: the first
// column holds cos and sin, and there is no translation.
TEST(Kinematics, ZeroGeometryGivesPureRotationsAboutZ) {
  ArmSession s = zeroSession();
  setCounts(s, {1000, 5000, 9000, 12000, 300, 16000});
  sample(s);
  for (int i = 0; i < 6; ++i) {
    const auto& m = s.linkMatrix[i];
    EXPECT_NEAR(m[0][0], std::cos(s.jointAngles[i]), 1e-6);
    EXPECT_NEAR(m[1][0], std::sin(s.jointAngles[i]), 1e-6);
    EXPECT_EQ(m[2][2], 1.0f);
    EXPECT_EQ(m[0][3], 0.0f);
    EXPECT_EQ(m[1][3], 0.0f);
    EXPECT_EQ(m[2][3], 0.0f);
  }
}

// Lengths and offsets only translate, so the rotation part stays the exact identity.
TEST(Kinematics, LengthAndOffsetKeepTheIdentityRotation) {
  ArmSession s = zeroSession();
  s.A[0] = 10, s.D[5] = 5;
  setCounts(s, {0, 0, 0, 0, 0, 0});
  sample(s);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(s.tipTransform[r][c], r == c ? 1.0f : 0.0f);
}

// With beta at π/2, link 2's offset D[2] = 1 must show up along x in that link's own translation
// column.
TEST(Kinematics, ThirdLinkColumnWithBeta) {
  ArmSession s = zeroSession();
  s.beta = float(kPi / 2), s.D[2] = 1;
  setCounts(s, {0, 0, 0, 0, 0, 0});
  sample(s);
  EXPECT_NEAR(s.linkMatrix[2][0][3], 1, 1e-6);
  EXPECT_NEAR(s.linkMatrix[2][1][3], 0, 1e-6);
  EXPECT_NEAR(s.linkMatrix[2][2][3], 0, 1e-6);
}

TEST(Kinematics, CountsAreMaskedAndScaled) {
  struct Case {
    int maxCount, count;
    double radians;
  };
  // In the first case 4101 masked by 4095 leaves 5 counts, each 2π/4096. In the second, 8192 of
  // 16384 counts is π. With maxCount 0 the mask clears every count, so the angle is 0.
  const Case cases[] = {
      {4095, 4101, 5 * 2 * kPi / 4096},  // bits above the mask are dropped
      {16383, 8192, kPi},                // half a turn
      {16383, 0, 0},
      {0, 12345, 0},  // no configuration read: every angle 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    ArmSession s = zeroSession();
    s.link.maxCount[1] = c.maxCount;
    s.radPerCount[1] = float(6.2831853071796 / (c.maxCount + 1));
    s.degPerCount[1] = float(360.0 / (c.maxCount + 1));
    setCounts(s, {0, c.count, 0, 0, 0, 0});
    updateJointAngles(s);
    EXPECT_NEAR(s.jointAngles[1], c.radians, 1e-6);
    EXPECT_NEAR(s.jointAnglesDeg[1], c.radians * 180 / kPi, 1e-4);
  }
}

TEST(Kinematics, FiveEncodersLeaveTheWristAsItWas) {
  ArmSession s = zeroSession();
  setCounts(s, {100, 200, 300, 400, 500, 600});
  sample(s);
  float angles[6], sines[6];
  std::copy(s.jointAngles, s.jointAngles + 6, angles);
  std::copy(s.sinJoint, s.sinJoint + 6, sines);
  // setCounts still flags encoders 3 and 4 as updated. Even so, joints 3 to 5 keep their earlier
  // angles and sines while joints 0 and 2 change.
  setCounts(s, {1100, 1200, 1300, 9999, 9999, 9999}, false);
  s.link.encoderUpdated[6] = false;
  sample(s);
  EXPECT_NE(s.jointAngles[0], angles[0]);
  EXPECT_NE(s.sinJoint[2], sines[2]);
  for (int i = 3; i < 6; ++i) {
    EXPECT_EQ(s.jointAngles[i], angles[i]);
    EXPECT_EQ(s.sinJoint[i], sines[i]);
  }
}

// the chain against full double-precision 4x4 products of
// RotX(alpha) TransX(a) [RotY(beta)] RotZ(theta) TransZ(d)
TEST(Kinematics, MatchesIndependentMatrixProduct) {
  // The fixed seed makes every trial repeat exactly. The 1e-2 tolerance allows for the session's
  // float arithmetic against the reference's doubles over lengths of up to 400.
  std::mt19937 rng(20261212);
  std::uniform_real_distribution<double> length(-400, 400), angle(-kPi, kPi);
  std::uniform_int_distribution<int> count(0, 16383);
  for (int trial = 0; trial < 200; ++trial) {
    ArmSession s = zeroSession();
    for (int i = 0; i < 6; ++i) {
      s.A[i] = float(length(rng));
      s.D[i] = float(length(rng));
      s.alpha[i] = float(angle(rng));
    }
    // Beta is kept within ±π/4.
    s.beta = float(angle(rng) / 4);
    updateTwistTrig(s);
    int counts[6];
    for (int& c : counts) c = count(rng);
    setCounts(s, counts);
    sample(s);

    M4 p = identity();
    for (int i = 0; i < 6; ++i) {
      // RotY(beta) is inserted only in link 2, the same place the session applies it.
      M4 link = mul(rotX(s.alpha[i]), trans(s.A[i], 0, 0));
      if (i == 2) link = mul(link, rotY(s.beta));
      link = mul(mul(link, rotZ(s.jointAngles[i])), trans(0, 0, s.D[i]));
      // After link i, p's column 3 is joint i's origin, so every origin is checked, not just the
      // tip.
      p = mul(p, link);
      for (int r = 0; r < 3; ++r) ASSERT_NEAR(s.jointOrigins[i][r], p[r][3], 1e-2) << trial;
    }
    // All 16 entries are compared, the bottom row included.
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) ASSERT_NEAR(s.tipTransform[r][c], p[r][c], 1e-2) << trial;
  }
}
