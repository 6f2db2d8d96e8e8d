// the real binary on a line that misbehaves, with standard input a terminal (where the
// old loop asked about a corrupted packet and stopped everything until someone typed):
// stray bytes, undefined headers, rejected packets, noise, silence, and the device
// unplugged and plugged in again. every press a hand makes becomes a point, nothing else
// does, the window answers throughout, the arm comes back without a restart and the
// console hears of each outage once.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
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

// "" when the link news alternate, each outage told once and its end once; else what broke
std::string outagesToldOnce(const std::string& said) {
  bool away = false;
  for (const std::string& line : linesOf(said)) {
    const bool lost = line.find("The arm stopped answering") != std::string::npos;
    const bool back = line.find("The arm is answering again") != std::string::npos;
    if ((lost && away) || (back && !away)) return "out of turn: " + line;
    if (lost || back) away = lost;
  }
  return away ? "the last outage never ended" : "";
}

// a point where the arm is: moved there, then a press held over as many packets as a
// hand's press lasts (20, 150 ms at the line's rate), counted in packets so that a
// machine that stalls the arm cannot shorten it
void pressAt(VirtualArmProcess& arm, int x) {
  ASSERT_EQ(arm.command("move " + std::to_string(x) + " 0 100").substr(0, 2), "ok");
  // held for 60 ms, as a hand's shortest press: on a line that has shown damage a press
  // must stand in more packets than the two or three of a 20 ms tap
  ASSERT_EQ(arm.command("press 1"), "ok buttons 1");
  ASSERT_EQ(arm.command("wait 60"), "ok waited 60");
  ASSERT_EQ(arm.command("release 1"), "ok buttons 0");
  // on a line that has shown damage a release stands after three answers: the arm is
  // unplugged or falls silent next, and answers still on their way then are lost with it
  ASSERT_EQ(arm.command("wait 10"), "ok waited 10");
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

  // silence: the module mute for a while, then answering again without a restart. a
  // machine that stalls the arm can make outages of its own: each phase waits for the
  // news after those told before it
  const auto told = [&](const char* news) { return count(digitizer.stderrText(), news); };
  const char* const kLost = "The arm stopped answering";
  const char* const kBack = "The arm is answering again";
  int lost = told(kLost), back = told(kBack);
  ASSERT_EQ(arm->command("fault silence 5000").substr(0, 17), "ok silent for 500");
  ASSERT_TRUE(waitForText(digitizer.stderrPath(), kLost, lost + 1, kPatienceMs))
      << digitizer.stderrText();
  ASSERT_TRUE(waitForText(digitizer.stderrPath(), kBack, back + 1, kPatienceMs))
      << digitizer.stderrText();
  ASSERT_EQ(arm->command("wait 10"), "ok waited 10");  // as after the re-plug below
  pressAt(*arm, x0 += 5);

  // the arm unplugged (its device and link go away) and plugged in again on a new device.
  // a killed arm leaves its link behind, and the new device may get the old one's number,
  // so the link is removed here as unplugging would. while it is away, for as long as the
  // window takes, the window answers keys (E exports the scene)
  lost = told(kLost), back = told(kBack);
  arm.reset();
  unlink(dir.file("COM1").c_str());
  ASSERT_TRUE(waitForText(digitizer.stderrPath(), kLost, lost + 1, kPatienceMs))
      << digitizer.stderrText();
  xdo(x.display(), "key E");
  EXPECT_TRUE(waitForText(digitizer.stderrPath(), "Successfully exported PA to ", 1, kPatienceMs))
      << digitizer.stderrText();
  EXPECT_EQ(told(kBack), back) << "the arm came back while it was unplugged";
  arm = std::make_unique<VirtualArmProcess>(dir.path());
  ASSERT_FALSE(arm->devicePath().empty());
  ASSERT_TRUE(waitForText(digitizer.stderrPath(), kBack, back + 1, kPatienceMs))
      << digitizer.stderrText();
  // the new arm's first answers show the buttons up before a hand can press again: after
  // a lost line a change must outweigh what stood before it (a damaged answer must not
  // make a press), so a press in the very first answers would not stand as one
  ASSERT_EQ(arm->command("wait 10"), "ok waited 10");
  pressAt(*arm, x0 += 5);
  ASSERT_TRUE(holdButton(*arm, 2));
  ASSERT_TRUE(waitForFile(dir.file("m/recover1.raw"), kPatienceMs)) << digitizer.stderrText();

  // the fibre holds the six presses and nothing else; an empty fibre opened after it
  const std::vector<std::string> lines = linesOf(readFile(dir.file("m/recover1.raw")));
  ASSERT_GT(lines.size(), 20u);
  EXPECT_EQ(lines.back(), "0");
  ASSERT_EQ(lines[lines.size() - 2 - 18], "6")
      << readFile(dir.file("m/recover1.raw")) << digitizer.stderrText();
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

  // the console: each outage told once, and nothing asked. a machine that stalls the arm
  // for longer than three time-outs makes an outage of its own, told once like the others
  const std::string said = digitizer.stderrText() + digitizer.stdoutText();
  EXPECT_EQ(outagesToldOnce(said), "") << said;
  EXPECT_GE(count(said, "The arm stopped answering"), 2) << said;
  EXPECT_EQ(count(said, "Timed out waiting for packet"), 0) << said;
  EXPECT_EQ(count(said, "Type "), 0) << said;
  EXPECT_LT(said.size(), 4000u) << said;

  ASSERT_TRUE(sendDeleteWindow(x.display(), window));
  EXPECT_EQ(digitizer.wait(), 0);
  close(terminal);
}
