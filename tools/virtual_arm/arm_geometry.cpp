/*
 * Builds the virtual arm: its default geometry in wire units, the blocks that encode it as 16-bit
 * words with the high byte first, and the forward kinematics of the true tip. forwardTip chains
 * one 3x4 frame per link and adds the stylus offsets and kinematic faults that reportedGeometry
 * sets to zero, so the true tip and the reported block differ by exactly those amounts.
 * injectKinematicErrors draws the faults from a seeded generator, and angleToCount and
 * countToAngle convert between joint angles and encoder counts.
 */
#include "tools/virtual_arm/arm_geometry.h"

#include <cmath>
#include <random>

#include "model/units.h"

namespace {
// Wire lengths are in thousandths of an inch, so a word of 10000 is ten inches.
constexpr double kMmPerMil = kMmPerInch / 1000.0;

struct Frame {
  double m[3][4];  // rotation and translation; last row (0 0 0 1) implied
};

Frame identity() { return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}; }

// Composes two affine frames: the rotations multiply, and the translation is x's rotation applied
// to y's translation plus x's own translation, because y's implied last row is 0 0 0 1.
Frame times(const Frame& x, const Frame& y) {
  Frame c;
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 4; ++k) {
      c.m[r][k] = x.m[r][0] * y.m[0][k] + x.m[r][1] * y.m[1][k] + x.m[r][2] * y.m[2][k];
    }
    c.m[r][3] += x.m[r][3];
  }
  return c;
}

Frame rotX(double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {{{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}}};
}
Frame rotY(double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {{{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}}};
}
Frame rotZ(double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {{{c, -s, 0, 0}, {s, c, 0, 0}, {0, 0, 1, 0}}};
}
Frame shift(double x, double y, double z) { return {{{1, 0, 0, x}, {0, 1, 0, y}, {0, 0, 1, z}}}; }

// Keeps the low 16 bits in two's complement, high byte first: -16384 becomes 0xC000, the bytes
// 0xC0 then 0x00.
void putWord(std::string& out, int v) {
  const unsigned u = unsigned(v) & 0xFFFF;
  out += char(u >> 8);
  out += char(u & 0xFF);
}
}  // namespace

ArmGeometry defaultArmGeometry(bool withBeta) {
  // base column 5", shoulder, 10" upper arm, elbow with a 1" side offset and a 0.6"
  // knuckle, 9.5" forearm with its roll joint, wrist pitch, 3.5" stylus with its roll.
  ArmGeometry g = {{0, -16384, 0, -16384, 16384, -16384},
                   {0, 0, 10000, 600, 0, 0},
                   {5000, 0, 1000, 9500, 0, 3500},
                   0};
  if (withBeta) g.beta = 182;  // about one degree
  return g;
}

// All six twists come first, then all lengths, then all offsets.
std::string parameterBlock(const ArmGeometry& g) {
  std::string out;
  for (int v : g.twist) putWord(out, v);
  for (int v : g.length) putWord(out, v);
  for (int v : g.offset) putWord(out, v);
  return out;
}

std::string extendedBlock(const ArmGeometry& g) {
  std::string out;
  putWord(out, g.beta);
  putWord(out, 0);
  return out;
}

// A word of 32768 is pi, so -16384 in the default twists is -pi/2.
double wireAngle(int word) { return word * kPi / 32768.0; }
double wireLengthMm(int word) { return word * kMmPerMil; }

// Per link: rotate about x by the twist and move along x by the length; only after the third link,
// rotate about y by beta; then rotate about z by the joint angle plus its zero fault and move
// along the new z by the offset. The stylus terms touch only the last length, the last offset and
// the fifth offset.
Point3 forwardTip(const ArmGeometry& g, const double angles[kJoints]) {
  Frame p = identity();
  for (int i = 0; i < kJoints; ++i) {
    // each link: twist and length first, then the joint rotation and the offset
    const double length = wireLengthMm(g.length[i]) + (i == 5 ? g.stylusA5 : 0) + g.faultLength[i];
    const double offset = wireLengthMm(g.offset[i]) + (i == 5 ? g.stylusD5 : 0) -
                          (i == 4 ? g.stylusD4 : 0) + g.faultOffset[i];
    Frame link = times(rotX(wireAngle(g.twist[i]) + g.faultTwist[i]), shift(length, 0, 0));
    if (i == 2) link = times(link, rotY(wireAngle(g.beta) + g.faultBeta));
    link = times(times(link, rotZ(angles[i] + g.faultZero[i])), shift(0, 0, offset));
    p = times(p, link);
  }
  // The tip is the origin of the last frame, so its place is that frame's translation column.
  return {p.m[0][3], p.m[1][3], p.m[2][3]};
}

ArmGeometry reportedGeometry(ArmGeometry g) {
  g.stylusD5 = g.stylusD4 = g.stylusA5 = 0;
  for (int i = 0; i < kJoints; ++i)
    g.faultLength[i] = g.faultOffset[i] = g.faultTwist[i] = g.faultZero[i] = 0;
  g.faultBeta = 0;
  return g;
}

// The draws come in a fixed order, joint by joint and beta last, so one seed always gives the same
// faults.
void injectKinematicErrors(ArmGeometry& g, double mm, double degrees, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(-1, 1);
  const double rad = degrees * kPi / 180;
  for (int i = 0; i < kJoints; ++i) {
    g.faultLength[i] = mm * unit(random);
    g.faultOffset[i] = mm * unit(random);
    g.faultTwist[i] = rad * unit(random);
    g.faultZero[i] = rad * unit(random);
  }
  g.faultBeta = rad * unit(random);
}

// Rounds to the nearest count, then wraps into 0 to countsPerTurn-1 for negative angles too: with
// 16384 counts, -1 becomes 16383 and a full turn becomes 0.
int angleToCount(double radians, int countsPerTurn) {
  const long n = std::lround(radians / (2 * kPi) * countsPerTurn);
  return int(((n % countsPerTurn) + countsPerTurn) % countsPerTurn);
}

double countToAngle(int count, int countsPerTurn) { return count * (2 * kPi) / countsPerTurn; }
