// end to end: the real binary on a private X server, connected to the virtual arm. names
// are typed with real key events, the frame and the points are touched with the arm's
// buttons, and the autosave after the finished fibre must hold exactly those points.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "model/reference_frame.h"
#include "tests/support/file_watch.h"
#include "tests/support/gui_session.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_arm_process.h"

namespace {
constexpr int kReplyTimeoutMs = 30000;

Point3 armToModel(Point3 a) { return {a.x, a.z, -a.y}; }

TEST(CaptureEndToEnd, TouchedFrameAndPointsReachTheRecoveryFile) {
  XvfbServer x;
  ASSERT_FALSE(x.display().empty());
  TempDir dir;
  VirtualArmProcess arm(dir.path());
  ASSERT_FALSE(arm.devicePath().empty());
  // on a busy machine the handshake can time out: the operator answers the prompts by retrying
  writeFile(dir.file("answers"), "r r r r r r r r r r r r r r r r r r r r\n");
  const int answers = open(dir.file("answers").c_str(), O_RDONLY | O_CLOEXEC);
  ChildProcess digitizer({builtBinary("stelvane-digitizer")}, x.display(), dir.path(), answers);
  close(answers);
  const std::string window = waitForWindow(x.display(), "Stelvane Digitizer Application");
  ASSERT_FALSE(window.empty()) << digitizer.stderrText();
  // the window shows before the connection is made; motion packets mean it was
  ASSERT_EQ(arm.command("wait 5"), "ok waited 5") << digitizer.stderrText();
  ASSERT_NE(digitizer.stderrText().find("Successfully connected to arm"), std::string::npos)
      << digitizer.stderrText() << digitizer.stdoutText();

  // the arm is read whatever the window does: each step waits until the window shows it
  // took the keys
  ASSERT_TRUE(nameMuscleAndFirstHead(x.display(), window));
  xdo(x.display(), "key f");
  const WindowPixels px = waitForPixels(
      x.display(), window, [](const WindowPixels& p) { return panelTitleTextPixels(p) > 10; });
  ASSERT_GT(panelTitleTextPixels(px), 10);  // the reference-frame panel

  // reference points 1, 2, 3, then two points and the end of the fibre (arm axes, mm)
  const Point3 touches[] = {
      {350, 0, 50}, {300, 0, 50}, {300, 0, 120}, {320, 30, 80}, {330, -20, 120}};
  std::vector<Point3> tips;
  for (const Point3& t : touches) {
    std::ostringstream move;
    move << "move " << t.x << ' ' << t.y << ' ' << t.z;
    const std::string reply = arm.command(move.str());
    Point3 tip;
    ASSERT_TRUE(VirtualArmProcess::tipOf(reply, tip)) << reply;
    tips.push_back(armToModel(tip));
    ASSERT_TRUE(holdButton(arm, 1));
  }
  ASSERT_TRUE(holdButton(arm, 2));

  const std::string path = dir.file("m/recover1.raw");
  ASSERT_TRUE(waitForFile(path, kReplyTimeoutMs)) << digitizer.stderrText();
  EXPECT_FALSE(fileExists(dir.file("m/recover2.raw")));

  std::istringstream file(readFile(path));
  std::vector<std::string> lines;
  for (std::string l; std::getline(file, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 25u) << readFile(path) << digitizer.stdoutText()
                               << digitizer.stderrText();
  const std::vector<std::string> structure = {"m", "1", "h", "1", "2"};
  const size_t structureAt[] = {3, 4, 5, 6, 7};
  for (size_t i = 0; i < structure.size(); ++i) EXPECT_EQ(lines[structureAt[i]], structure[i]);
  EXPECT_EQ(lines[17], "2");  // points of fibre 1
  EXPECT_EQ(lines[24], "0");  // the new empty fibre

  const ReferencePoints frame = {tips[0], tips[1], tips[2]};
  const Point3 expected[] = {tips[0], tips[1], tips[2], expressInFrame(frame, tips[3]),
                             expressInFrame(frame, tips[4])};
  const size_t expectedAt[] = {8, 11, 14, 18, 21};
  // the host works in single precision from the same encoder counts: far below a count
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const size_t at = expectedAt[i];
    EXPECT_NEAR(std::atof(lines[at].c_str()), expected[i].x, 0.002);
    EXPECT_NEAR(std::atof(lines[at + 1].c_str()), expected[i].y, 0.002);
    EXPECT_NEAR(std::atof(lines[at + 2].c_str()), expected[i].z, 0.002);
  }

  ASSERT_TRUE(sendDeleteWindow(x.display(), window));
  EXPECT_EQ(digitizer.wait(), 0);
  arm.command("quit");
}
}  // namespace
