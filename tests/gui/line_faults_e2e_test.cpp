// the real binary on a line that misbehaves, with standard input a terminal (where the
// old loop asked about a corrupted packet and stopped everything until someone typed):
// stray bytes, undefined headers, rejected packets, noise, silence, and the device
// unplugged and plugged in again. every press a hand makes becomes a point, nothing else
// does, the window answers throughout, the arm comes back without a restart and the
// console hears of each outage once.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/file_watch.h"
#include "tests/support/gui_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_arm_process.h"

namespace {
constexpr int kPatienceMs = 60000;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// a point where the arm is: moved there, then a press held like a hand's
void pressAt(VirtualArmProcess& arm, int x) {
  ASSERT_EQ(arm.command("move " + std::to_string(x) + " 0 100").substr(0, 2), "ok");
  ASSERT_EQ(arm.command("hold 1 300").substr(0, 21), "ok held 1 for 300 ms,");
  ASSERT_EQ(arm.command("wait 4"), "ok waited 4");
}
}  // namespace

TEST(LineFaults, CostNoPressAndNeverStopTheWindow) {
  XvfbServer x;
  ASSERT_FALSE(x.display().empty());
  TempDir dir;
  auto arm = std::make_unique<VirtualArmProcess>(dir.path());
  ASSERT_FALSE(arm->devicePath().empty());
  int terminal = -1, console = -1;
  ASSERT_EQ(openpty(&terminal, &console, nullptr, nullptr, nullptr), 0);
  ChildProcess digitizer({builtBinary("stelvane-digitizer")}, x.display(), dir.path(), console);
  close(console);
  const std::string window = waitForWindow(x.display(), "Stelvane Digitizer Application");
  ASSERT_FALSE(window.empty()) << digitizer.stderrText();
  ASSERT_EQ(arm->command("wait 5"), "ok waited 5") << digitizer.stderrText();
  ASSERT_TRUE(nameMuscleAndFirstHead(x.display(), window));

  // a press after each kind of damage, the last one through a noisy line
  int x0 = 280;
  for (const char* fault : {"fault stray", "fault header", "fault corrupt", "fault noise 3 4000"}) {
    SCOPED_TRACE(fault);
    ASSERT_EQ(arm->command(fault).substr(0, 3), "ok ");
    pressAt(*arm, x0 += 5);
  }
  // the noise goes on with nobody pressing: it must make no point of its own
  ASSERT_EQ(arm->command("wait 400"), "ok waited 400");

  // silence: the window goes on answering keys (E exports the scene) while the arm is mute
  std::atomic<bool> silent{true};
  std::string silenceResult;
  std::thread mute([&] {
    silenceResult = arm->command("fault silence 5000");
    silent = false;
  });
  const bool lost =
      waitForText(digitizer.stderrPath(), "The arm stopped answering", 1, kPatienceMs);
  bool exported = false, liveWhileSilent = false;
  if (lost) {
    xdo(x.display(), "key E");
    exported = waitForText(digitizer.stderrPath(), "Successfully exported PA to ", 1, kPatienceMs);
    liveWhileSilent = silent.load();
  }
  mute.join();
  ASSERT_TRUE(lost) << digitizer.stderrText();
  EXPECT_TRUE(exported) << digitizer.stderrText();
  EXPECT_TRUE(liveWhileSilent) << "the export came only after the silence";
  EXPECT_EQ(silenceResult.substr(0, 17), "ok silent for 500");
  ASSERT_TRUE(waitForText(digitizer.stderrPath(), "The arm is answering again", 1, kPatienceMs))
      << digitizer.stderrText();
  pressAt(*arm, x0 += 5);

  // the arm unplugged (its device and link go away) and plugged in again on a new device.
  // a killed arm leaves its link behind, and the new device may get the old one's number,
  // so the link is removed here as unplugging would
  arm.reset();
  unlink(dir.file("COM1").c_str());
  ASSERT_TRUE(waitForText(digitizer.stderrPath(), "The arm stopped answering", 2, kPatienceMs))
      << digitizer.stderrText();
  arm = std::make_unique<VirtualArmProcess>(dir.path());
  ASSERT_FALSE(arm->devicePath().empty());
  ASSERT_TRUE(waitForText(digitizer.stderrPath(), "The arm is answering again", 2, kPatienceMs))
      << digitizer.stderrText();
  pressAt(*arm, x0 += 5);
  ASSERT_EQ(arm->command("hold 2 300").substr(0, 21), "ok held 2 for 300 ms,");
  ASSERT_TRUE(waitForFile(dir.file("m/recover1.raw"), kPatienceMs)) << digitizer.stderrText();

  // the fibre holds the six presses and nothing else; an empty fibre opened after it
  const std::vector<std::string> lines = linesOf(readFile(dir.file("m/recover1.raw")));
  ASSERT_GT(lines.size(), 20u);
  EXPECT_EQ(lines.back(), "0");
  ASSERT_EQ(lines[lines.size() - 2 - 18], "6") << readFile(dir.file("m/recover1.raw"));
  // each where the arm stood (arm x, 0, 100 is model x, 100, 0 here): a damaged position
  // byte must not move a point
  for (int i = 0; i < 6; ++i) {
    const size_t at = lines.size() - 19 + size_t(3 * i);
    const double p[3] = {atof(lines[at].c_str()), atof(lines[at + 1].c_str()),
                         atof(lines[at + 2].c_str())};
    EXPECT_NEAR(p[0], 285 + 5 * i, 0.5) << "point " << i + 1;
    EXPECT_NEAR(p[1], 100, 0.5) << "point " << i + 1;
    EXPECT_NEAR(p[2], 0, 0.5) << "point " << i + 1;
  }

  // the console: each outage told once, and nothing asked
  const std::string said = digitizer.stderrText() + digitizer.stdoutText();
  EXPECT_EQ(count(said, "The arm stopped answering"), 2) << said;
  EXPECT_EQ(count(said, "The arm is answering again"), 2) << said;
  EXPECT_EQ(count(said, "Timed out waiting for packet"), 0) << said;
  EXPECT_EQ(count(said, "Type "), 0) << said;
  EXPECT_LT(said.size(), 4000u) << said;

  ASSERT_TRUE(sendDeleteWindow(x.display(), window));
  EXPECT_EQ(digitizer.wait(), 0);
  close(terminal);
}
