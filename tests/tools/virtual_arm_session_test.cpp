// the virtual arm against the digitiser's own link and session code, over a real pty.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "arm/hci_link.h"
#include "arm/kinematics.h"
#include "tests/tools/running_arm.h"

namespace {
// a session in millimetres whose time-out and corrupted-packet handlers only count
struct Host {
  ArmSession s;
  int timeouts = 0, corrupted = 0;
  Host() {
    armSetup(s);
    countFaults();
  }
  // the digitiser's connection; the console's handlers it installs give way to counters
  HciStatus connect(int rate, float patience = 0.5f) {
    const HciStatus st = connectPatiently(s, 1, rate, patience);
    countFaults();
    timeouts = corrupted = 0;  // a stalled attempt is not what is looked at
    return st;
  }
  void countFaults() {
    s.link.onPacketTimeout = [this](HciLink& link, HciStatus st) {
      ++timeouts;
      recoverFromTimeout(link);
      return st;
    };
    s.link.onCorruptPacket = [this](HciLink&, HciStatus st) {
      ++corrupted;
      return st;
    };
  }
  ~Host() { armDisconnect(s); }
  // one poll cycle after another until something other than packetIncomplete comes back
  HciStatus sample() {
    for (;;) {
      requestSample(s);
      const HciStatus st = readSample(s);
      if (st != HciStatus::packetIncomplete) return st;
      serialWaitReadable(s.link.port, 50);
    }
  }
  // a sample asked for now: the session asks again as soon as a header arrives, so the
  // packet after a change may answer an earlier request; that one is read first
  HciStatus freshSample() {
    while (s.link.outstandingRequests > 0) {
      const HciStatus st = readSample(s);
      if (st != HciStatus::packetIncomplete && st != HciStatus::ok) return st;
      if (st == HciStatus::packetIncomplete) serialWaitReadable(s.link.port, 50);
    }
    requestSample(s);
    for (;;) {
      const HciStatus st = readSample(s);
      if (st != HciStatus::packetIncomplete) return st;
      serialWaitReadable(s.link.port, 50);
    }
  }
};

// where the line never goes quiet on purpose, the host waits through any stall a loaded
// machine gives the arm's thread: a time-out there would be the machine's, not the link's
constexpr float kNoStall = 10.0f;

std::string jointsLine(const double deg[6]) {
  std::string line = "joints";
  for (int k = 0; k < 6; ++k) line += " " + std::to_string(deg[k]);
  return line;
}
}  // namespace

TEST(VirtualArmSession, ConnectsAndDeliversItsGeometryWithAndWithoutBeta) {
  for (bool beta : {false, true}) {
    SCOPED_TRACE(beta ? "beta" : "no beta");
    VirtualArmOptions o;
    o.beta = beta;
    RunningArm arm(o);
    Host host;
    ASSERT_EQ(host.connect(19200, kNoStall), HciStatus::ok);
    EXPECT_STREQ(host.s.link.identity205, "Format DH0.5");
    EXPECT_EQ(std::strstr(host.s.link.identity204, "Beta") != nullptr, beta);
    const ArmGeometry g = defaultArmGeometry(beta);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(host.s.link.maxCount[i], 16383);
      EXPECT_NEAR(host.s.alpha[i], wireAngle(g.twist[i]), 1e-6);
      EXPECT_NEAR(host.s.A[i], wireLengthMm(g.length[i]), 1e-4);
      EXPECT_NEAR(host.s.D[i], wireLengthMm(g.offset[i]), 1e-4);
    }
    EXPECT_NEAR(host.s.beta, wireAngle(g.beta), 1e-6);
    EXPECT_NE(host.s.beta == 0, beta);

    // the tip the digitiser computes is the one the arm holds, for poses all round
    const double poses[][6] = {{0, 0, 0, 0, 0, 0},
                               {30, -45, 90, 10, 60, 0},
                               {-170, -120, 200, -90, -45, 359},
                               {359.9, 10, -30, 180, 120, 45}};
    for (const auto& pose : poses) {
      const std::string r = arm.command(jointsLine(pose));
      ASSERT_EQ(r.compare(0, 3, "ok "), 0) << r;
      ASSERT_EQ(host.freshSample(), HciStatus::ok);
      const Point3 held = tipOf(r);  // printed to 0.001 mm
      EXPECT_NEAR(host.s.tip[0], held.x, 0.01) << r;
      EXPECT_NEAR(host.s.tip[1], held.y, 0.01) << r;
      EXPECT_NEAR(host.s.tip[2], held.z, 0.01) << r;
    }
    EXPECT_EQ(host.timeouts + host.corrupted, 0);
  }
}

TEST(VirtualArmSession, ButtonsAndPacketCountsReachTheHost) {
  VirtualArmOptions o;
  o.baud = 115200;
  RunningArm arm(o);
  Host host;
  ASSERT_EQ(host.connect(115200, kNoStall), HciStatus::ok);
  const struct {
    const char* command;
    int buttons;
  } steps[] = {{"press 1", 1}, {"press 2", 3}, {"release 1", 2}, {"release 2", 0}};
  for (const auto& step : steps) {
    ASSERT_EQ(arm.command(step.command), "ok buttons " + std::to_string(step.buttons));
    ASSERT_EQ(host.freshSample(), HciStatus::ok);
    EXPECT_EQ(host.s.link.buttons, step.buttons) << step.command;
  }

  // "wait 3" cannot end before three more packets have gone out
  arm.send("wait 3");
  int samples = 0;
  std::string r;
  while (r.empty() && samples < 50) {
    ASSERT_EQ(host.sample(), HciStatus::ok);
    ++samples;
    r = samples >= 3 ? arm.result(2000) : arm.resultIfReady();
  }
  EXPECT_EQ(r, "ok waited 3");
  // the session asks again as soon as a header arrives, so a packet that went out before
  // the result may be waiting unread: only what has arrived already is taken
  for (HciStatus st; (st = readSample(host.s)) == HciStatus::ok;) ++samples;
  EXPECT_GE(samples, 3);
}

TEST(VirtualArmSession, EveryWireFaultReachesItsHandler) {
  const struct {
    const char* command;
    HciStatus status;
  } faults[] = {{"fault stray", HciStatus::corruptPacket},
                {"fault header", HciStatus::corruptPacket},
                {"fault corrupt", HciStatus::corruptPacket},
                {"fault silence 1200", HciStatus::packetTimeout}};
  for (const auto& f : faults) {
    SCOPED_TRACE(f.command);
    RunningArm arm;
    Host host;
    ASSERT_EQ(host.connect(19200), HciStatus::ok);
    ASSERT_EQ(host.sample(), HciStatus::ok);
    arm.send(f.command);
    HciStatus failure = HciStatus::ok;
    bool recovered = false;
    std::string r;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((r.empty() || !recovered) && std::chrono::steady_clock::now() < deadline) {
      const HciStatus st = host.sample();
      if (st != HciStatus::ok && failure == HciStatus::ok) failure = st;
      if (st == HciStatus::ok && failure != HciStatus::ok) recovered = true;
      if (r.empty()) r = arm.resultIfReady();
    }
    EXPECT_EQ(r.compare(0, 3, "ok "), 0) << r;
    EXPECT_EQ(failure, f.status);
    EXPECT_TRUE(recovered);
    if (f.status == HciStatus::corruptPacket) {
      EXPECT_EQ(host.corrupted, 1);
      EXPECT_EQ(host.timeouts, 0);
    } else {
      EXPECT_GE(host.timeouts, 1);
      EXPECT_EQ(host.corrupted, 0);
    }
  }
}

TEST(VirtualArmSession, AWrongEchoEndsTheConnectionWithATimeout) {
  RunningArm arm;
  arm.send("fault echo");
  Host host;
  EXPECT_EQ(armConnect(host.s, 1, 19200), HciStatus::packetTimeout);
  EXPECT_EQ(host.timeouts, 1);
  EXPECT_EQ(arm.result(), "ok sent a wrong echo");
}

// a miscalibrated stylus pivoting: the block reports the arm as built, button 1 is held
// from the first pose to the last, and every pose the host sees has the true tip on the
// point (the second half of a slipping sweep on the slipped point) while the tips the host
// computes spread, since it does not know the offsets
TEST(VirtualArmSession, PivotKeepsTheTrueTipWhileTheStylusSwings) {
  VirtualArmOptions o;
  o.baud = 115200;
  o.stylusD5 = 3, o.stylusD4 = -2, o.stylusA5 = 1;
  RunningArm arm(o);
  Host host;
  ASSERT_EQ(host.connect(115200, kNoStall), HciStatus::ok);
  EXPECT_NEAR(host.s.D[5], 88.9, 1e-4);
  ArmGeometry truth = defaultArmGeometry(false);
  truth.stylusD5 = 3, truth.stylusD4 = -2, truth.stylusA5 = 1;
  const Point3 pivot{300, 20, 90};
  for (double slip : {0.0, 3.0}) {
    SCOPED_TRACE(slip);
    arm.send("pivot 300 20 90 30 24 " + std::to_string(slip));
    std::string r;
    bool released = false;
    double farthestHost = 0;
    std::vector<Point3> trueTips;
    while (r.empty()) {
      ASSERT_EQ(host.sample(), HciStatus::ok);
      r = arm.resultIfReady();
      if (!(host.s.link.buttons & 1)) {
        released = !trueTips.empty();
        continue;
      }
      ASSERT_FALSE(released) << "button 1 went up in the middle of the sweep";
      double q[6];
      for (int k = 0; k < 6; ++k) q[k] = host.s.jointAngles[k];
      trueTips.push_back(forwardTip(truth, q));
      const Point3 seen{host.s.tip[0], host.s.tip[1], host.s.tip[2]};
      farthestHost = std::max(farthestHost, length(seen - trueTips.front()));
    }
    EXPECT_EQ(r, "ok pivoted 24 poses about 300.000 20.000 90.000");
    ASSERT_GE(trueTips.size(), 24u);
    EXPECT_GT(farthestHost, 1.0);
    // encoder counts keep the true tip within a few tenths of a millimetre
    EXPECT_LT(length(trueTips.front() - pivot), 0.3);
    EXPECT_LT(length(trueTips.back() - (pivot + Point3{slip, 0, 0})), 0.3);
    for (const Point3& t : trueTips)
      EXPECT_LT(std::min(length(t - pivot), length(t - (pivot + Point3{slip, 0, 0}))), 0.3);
  }
}
