// the arm read on its own thread, against the virtual arm: presses held like a hand, line
// faults, silence, and the device going away and coming back
#include "arm/arm_sampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>

#include "arm/console_prompts.h"
#include "tests/tools/running_arm.h"

namespace {
struct Sampling {
  std::unique_ptr<ArmSampler> sampler;
  std::vector<ArmSample> samples;
  std::vector<LinkEvent> events;
  std::ostringstream console;

  explicit Sampling(int baud) {
    auto session = std::make_unique<ArmSession>();
    EXPECT_EQ(connectPatiently(*session, 1, baud), HciStatus::ok);
    // from here on the console must hear nothing: the sampler asks no one
    setConsoleStreams(nullptr, &console);
    sampler = std::make_unique<ArmSampler>(std::move(session), nullptr);
    sampler->start();
  }
  ~Sampling() {
    armDisconnect(*sampler->takeSession());
    setConsoleStreams(nullptr, nullptr);
  }
  // takes samples and news while the arm works on a command; its result line
  std::string collectUntilResult(RunningArm& arm, const std::string& command) {
    arm.send(command);
    std::string r;
    for (int i = 0; i < 3000 && r.empty(); ++i) {
      r = arm.result(20);
      take();
    }
    return r;
  }
  void take() {
    sampler->takeSamples(samples);
    for (const LinkEvent& e : sampler->takeEvents()) events.push_back(e);
  }
  // presses of button b as the capture rules see them: rises of its value alone
  int presses(int b) const {
    int n = 0, last = 0;
    for (const ArmSample& s : samples) {
      if (s.buttons == b && last != b) ++n;
      last = s.buttons;
    }
    return n;
  }
  // the tips at those rises
  std::vector<Point3> pressedAt(int b) const {
    std::vector<Point3> at;
    int last = 0;
    for (const ArmSample& s : samples) {
      if (s.buttons == b && last != b) at.push_back({s.tip[0], s.tip[1], s.tip[2]});
      last = s.buttons;
    }
    return at;
  }
  bool sawEvent(LinkEvent::Kind k) const {
    for (const LinkEvent& e : events)
      if (e.kind == k) return true;
    return false;
  }
};

VirtualArmOptions at(int baud) {
  VirtualArmOptions o;
  o.baud = baud;
  return o;
}
}  // namespace

TEST(ArmSampler, EveryPressHeldThirtyMillisecondsArrives) {
  RunningArm arm(at(19200));
  Sampling s(19200);
  // "ok held 1 for 30 ms, N packets showed it": a press needs two samples in a row to
  // count; with fewer the machine held back the arm or the sampling thread, and that
  // press cannot be judged. a busy machine gets more presses, until five could be judged
  constexpr int kJudgedWanted = 5, kMostPresses = 40;
  int judged = 0, made = 0;
  std::string held;
  while (judged < kJudgedWanted && made < kMostPresses) {
    const std::string r = s.collectUntilResult(arm, "hold 1 30");
    ++made;
    held += r + "\n";
    long packets = 0;
    ASSERT_EQ(sscanf(r.c_str(), "ok held 1 for 30 ms, %ld packets showed it", &packets), 1) << r;
    if (packets >= 2) ++judged;
    ASSERT_EQ(s.collectUntilResult(arm, "wait 3"), "ok waited 3");
  }
  std::printf("%d of %d presses showed in two packets or more and are judged\n", judged, made);
  ASSERT_GT(judged, 0) << "not one press could be judged on this machine:\n" << held;
  EXPECT_GE(s.presses(1), judged) << held;
  EXPECT_LE(s.presses(1), made);
  EXPECT_EQ(s.sampler->droppedPackets(), 0u);
  EXPECT_TRUE(s.events.empty());
}

TEST(ArmSampler, DamagedPacketsAreDroppedQuietlyAndMakeNoPress) {
  RunningArm arm(at(115200));
  Sampling s(115200);
  for (const char* fault : {"stray", "header", "corrupt", "stray", "corrupt", "header"})
    ASSERT_EQ(s.collectUntilResult(arm, std::string("fault ") + fault).substr(0, 7), "ok sent");
  ASSERT_EQ(s.collectUntilResult(arm, "wait 20"), "ok waited 20");
  EXPECT_GE(s.sampler->droppedPackets(), 6u);
  EXPECT_EQ(s.presses(1) + s.presses(2), 0);
  // a press right after still counts once
  // (held long enough that a busy machine cannot keep the thread from seeing it)
  ASSERT_EQ(s.collectUntilResult(arm, "hold 1 300").substr(0, 21), "ok held 1 for 300 ms,");
  ASSERT_EQ(s.collectUntilResult(arm, "wait 3"), "ok waited 3");
  EXPECT_EQ(s.presses(1), 1);
  EXPECT_TRUE(s.sampler->answering());
  EXPECT_EQ(s.console.str(), "");  // nothing asked at the console
}

TEST(ArmSampler, ANoisyLineMakesNoPhantomPressAndLosesNone) {
  RunningArm arm(at(115200));
  Sampling s(115200);
  // 3 % of the bytes damaged for 4 s, about 3000 packets: phantom presses would come from
  // the button bits; a single damaged packet must not make one
  ASSERT_EQ(s.collectUntilResult(arm, "fault noise 3 4000").substr(0, 11), "ok noise on");
  ASSERT_EQ(s.collectUntilResult(arm, "wait 1500"), "ok waited 1500");
  EXPECT_EQ(s.presses(1) + s.presses(2) + s.presses(3), 0);
  // a hand's press through the noise still counts once, and its release too
  ASSERT_EQ(s.collectUntilResult(arm, "hold 1 300").substr(0, 21), "ok held 1 for 300 ms,");
  ASSERT_EQ(s.collectUntilResult(arm, "wait 1500"), "ok waited 1500");
  EXPECT_EQ(s.presses(1), 1);
  EXPECT_EQ(s.presses(2) + s.presses(3), 0);
  ASSERT_FALSE(s.samples.empty());
  EXPECT_EQ(s.samples.back().buttons, 0);
  EXPECT_GT(s.sampler->droppedPackets(), 0u);
  EXPECT_EQ(s.console.str(), "");
}

// presses as the virtual arm's trace makes them, each at its own place, every fifth
// followed by a fibre end, on a line that damages 1 % and 3 % of the bytes: a damaged
// packet costs only itself, nothing is made up (no point stored twice or where no press
// was, no fibre end), no stored point is more than 0.5 mm from its pressed tip, and at
// most one press in forty is lost
TEST(ArmSampler, ANoisyLineMakesNoPhantomAndMovesNoPoint) {
  const int kPresses = 40, kFibres = kPresses / 5;
  for (const int percent : {1, 3}) {
    SCOPED_TRACE(testing::Message() << percent << " %");
    RunningArm arm(at(115200));
    Sampling s(115200);
    ASSERT_EQ(s.collectUntilResult(arm, "fault noise " + std::to_string(percent) + " 600000")
                  .substr(0, 11),
              "ok noise on");
    std::vector<Point3> truth;
    for (int i = 0; i < kPresses; ++i) {
      const std::string moved = s.collectUntilResult(
          arm, "move " + std::to_string(280 + 3 * (i % 10)) + " " + std::to_string(-20 + 4 * i) +
                   " " + std::to_string(90 + (i % 7)));
      ASSERT_EQ(moved.substr(0, 6), "ok tip") << moved;
      truth.push_back(tipOf(moved));
      ASSERT_EQ(s.collectUntilResult(arm, "click 1"), "ok clicked 1");
      if (i % 5 == 4) {
        ASSERT_EQ(s.collectUntilResult(arm, "click 2"), "ok clicked 2");
      }
    }
    ASSERT_EQ(s.collectUntilResult(arm, "wait 20"), "ok waited 20");
    // each stored point is the press whose tip is nearest; the presses are 4 mm apart or more
    std::vector<bool> stored(truth.size(), false);
    double worst = 0;
    int phantoms = 0;
    for (const Point3& p : s.pressedAt(1)) {
      std::size_t nearest = 0;
      for (std::size_t i = 1; i < truth.size(); ++i)
        if (length(p - truth[i]) < length(p - truth[nearest])) nearest = i;
      const double d = length(p - truth[nearest]);
      if (d > 2 || stored[nearest]) {
        ++phantoms;
        continue;
      }
      stored[nearest] = true;
      worst = std::max(worst, d);
    }
    const int kept = int(std::count(stored.begin(), stored.end(), true));
    std::printf(
        "%d %%: %d of %d presses, %d phantoms, %d of %d fibre ends, the worst point %.3f mm off; "
        "%u packets dropped, %u presses dropped and told, %u time-outs\n",
        percent, kept, kPresses, phantoms, s.presses(2), kFibres, worst,
        s.sampler->droppedPackets(), s.sampler->droppedPresses(), s.sampler->timeouts());
    EXPECT_GT(s.sampler->droppedPackets(), 0u);
    EXPECT_EQ(phantoms, 0);
    EXPECT_LE(worst, 0.5);
    EXPECT_GE(kept, kPresses - 1);
    EXPECT_EQ(s.presses(2), kFibres);
    EXPECT_EQ(s.presses(3), 0);
    EXPECT_EQ(s.console.str(), "");
  }
}

TEST(ArmSampler, SilenceIsOneOutageReportedOnceAndRecovered) {
  RunningArm arm(at(115200));
  Sampling s(115200);
  ASSERT_EQ(s.collectUntilResult(arm, "fault silence 1500").substr(0, 17), "ok silent for 150");
  ASSERT_EQ(s.collectUntilResult(arm, "wait 20"), "ok waited 20");
  s.take();
  ASSERT_EQ(s.events.size(), 2u);
  EXPECT_EQ(s.events[0].kind, LinkEvent::Kind::lost);
  EXPECT_EQ(s.events[1].kind, LinkEvent::Kind::back);
  EXPECT_GE(s.events[1].count, 3u);
  EXPECT_TRUE(s.sampler->answering());
  EXPECT_EQ(s.console.str(), "");
}

TEST(ArmSampler, TheArmComesBackAfterItsDeviceWentAway) {
  auto arm = std::make_unique<RunningArm>(at(115200));
  Sampling s(115200);
  ASSERT_EQ(s.collectUntilResult(*arm, "wait 5"), "ok waited 5");
  arm.reset();  // the device is gone
  setSerialDeviceName(1, "/nonexistent-serial-device");
  for (int i = 0; i < 500 && !s.sawEvent(LinkEvent::Kind::lost); ++i) {
    pollfd none{-1, 0, 0};
    poll(&none, 0, 10);  // nothing to wait on but the thread's news
    s.take();
  }
  ASSERT_TRUE(s.sawEvent(LinkEvent::Kind::lost));
  // plugged in again, on a new device, and another arm: its third link turned a little
  // more. its geometry differs from the one known, reads the same twice, and is taken
  VirtualArmOptions other = at(115200);
  other.beta = true;
  arm = std::make_unique<RunningArm>(other);
  ASSERT_EQ(s.collectUntilResult(*arm, "wait 5"), "ok waited 5");
  s.samples.clear();
  ASSERT_EQ(s.collectUntilResult(*arm, "hold 2 300").substr(0, 21), "ok held 2 for 300 ms,");
  ASSERT_EQ(s.collectUntilResult(*arm, "wait 3"), "ok waited 3");
  EXPECT_TRUE(s.sawEvent(LinkEvent::Kind::back));
  EXPECT_EQ(s.presses(2), 1);
  const Point3 tip = tipOf(s.collectUntilResult(*arm, "where"));
  ASSERT_EQ(s.collectUntilResult(*arm, "hold 1 300").substr(0, 21), "ok held 1 for 300 ms,");
  ASSERT_EQ(s.collectUntilResult(*arm, "wait 3"), "ok waited 3");
  ASSERT_EQ(s.pressedAt(1).size(), 1u);
  EXPECT_LE(length(s.pressedAt(1)[0] - tip), 0.01);
  EXPECT_EQ(s.sampler->geometryRereadsRefused(), 0u);
  EXPECT_EQ(s.console.str(), "");
}
