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
    setLengthUnit(s, "mm");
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
    ASSERT_EQ(connectPatiently(host.s, 1, 19200), HciStatus::ok);
    host.timeouts = host.corrupted = 0;  // a stalled attempt is not what is looked at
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
  ASSERT_EQ(connectPatiently(host.s, 1, 115200), HciStatus::ok);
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
    ASSERT_EQ(connectPatiently(host.s, 1, 19200), HciStatus::ok);
    host.timeouts = host.corrupted = 0;  // a stalled attempt is not what is looked at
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
