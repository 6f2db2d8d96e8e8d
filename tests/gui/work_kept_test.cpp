// no work lost, end to end: the real binary on a private X server and the virtual arm.
// a second session in the same folder keeps the first one's recovery files; closing the
// window or stopping the process during capture writes the points not yet saved.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "files/raw_file.h"
#include "model/log_message.h"
#include "tests/support/file_watch.h"
#include "tests/support/gui_session.h"
#include "tests/support/points_in_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_arm_process.h"

namespace {
constexpr int kReplyTimeoutMs = 30000;

void xdo(const std::string& display, const std::string& args) {
  runOnDisplay(display, "xdotool " + args);
}

// one run of the digitiser in a folder, on its own virtual arm
class Session {
 public:
  Session(const XvfbServer& x, const TempDir& dir, const std::vector<std::string>& args = {})
      : display_(x.display()) {
    std::filesystem::remove(dir.file("COM1"));  // a link left by an earlier session's arm
    arm_ = std::make_unique<VirtualArmProcess>(dir.path());
    // on a busy machine the handshake can time out: the operator answers by retrying
    writeFile(dir.file("answers"), "r r r r r r r r r r r r r r r r r r r r\n");
    const int answers = open(dir.file("answers").c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<std::string> argv = {builtBinary("stelvane-digitizer")};
    argv.insert(argv.end(), args.begin(), args.end());
    digitizer_ = std::make_unique<ChildProcess>(argv, display_, dir.path(), answers);
    close(answers);
    window_ = waitForWindow(display_, "Stelvane Digitizer Application");
  }
  ~Session() { arm_->command("quit"); }

  // the window is up and the arm connected (motion packets flow)
  ::testing::AssertionResult ready() {
    if (window_.empty()) return ::testing::AssertionFailure() << "no window " << log();
    if (arm_->command("wait 5") != "ok waited 5") return ::testing::AssertionFailure() << log();
    if (log().find("Successfully connected to arm") == std::string::npos)
      return ::testing::AssertionFailure() << "not connected " << log();
    xdo(display_, "windowfocus --sync " + window_);
    // the first frames (textures, the grid's list) are slow on a busy machine: let the loop
    // settle as the typed names give it time in the other sessions
    if (arm_->command("wait 20") != "ok waited 20") return ::testing::AssertionFailure() << log();
    return ::testing::AssertionSuccess();
  }
  // "m" and "h" typed into the name panels; true once the window shows the head, so the
  // presses that follow have a head to go to however late the window took the keys
  bool nameMuscleAndHead() { return nameMuscleAndFirstHead(display_, window_); }
  // a point at the arm position, by the first button
  bool point(double x, double y, double z) {
    std::ostringstream move;
    move << "move " << x << ' ' << y << ' ' << z;
    return arm_->command(move.str()).rfind("ok", 0) == 0 && holdButton(*arm_, 1);
  }
  bool finishFibre() { return holdButton(*arm_, 2); }
  bool closeWindow() { return sendDeleteWindow(display_, window_); }
  ChildProcess& digitizer() { return *digitizer_; }
  std::string log() const { return digitizer_->stderrText(); }

 private:
  std::string display_;
  std::unique_ptr<VirtualArmProcess> arm_;
  std::unique_ptr<ChildProcess> digitizer_;
  std::string window_;
};

TEST(WorkKept, ASecondSessionInTheSameFolderKeepsTheFirstOnesFiles) {
  XvfbServer x;
  ASSERT_FALSE(x.display().empty());
  TempDir dir;
  {
    Session first(x, dir);
    ASSERT_TRUE(first.ready());
    ASSERT_TRUE(first.nameMuscleAndHead()) << first.log();
    for (int fibre = 0; fibre < 2; ++fibre) {
      ASSERT_TRUE(first.point(320, 30 * fibre, 80));
      ASSERT_TRUE(first.point(330, 30 * fibre, 120));
      ASSERT_TRUE(first.finishFibre());
      // the fibre's recovery file before the next press: a busy window may otherwise take
      // the finish and the next point in one go and save them together
      const std::string saved = dir.file(fibre == 0 ? "m/recover1.raw" : "m/recover2.raw");
      ASSERT_TRUE(waitForFile(saved, kReplyTimeoutMs)) << first.log();
    }
    ASSERT_TRUE(first.closeWindow());
    EXPECT_EQ(first.digitizer().wait(), 0) << first.log();
  }
  ASSERT_EQ(pointsIn(dir.file("m/recover1.raw")), 2);
  ASSERT_EQ(pointsIn(dir.file("m/recover2.raw")), 4);
  std::filesystem::last_write_time(
      dir.file("m/recover1.raw"),
      std::filesystem::last_write_time(dir.file("m/recover1.raw")) - std::chrono::hours(1));
  {
    Session second(x, dir);
    ASSERT_TRUE(second.ready());
    ASSERT_TRUE(second.nameMuscleAndHead()) << second.log();
    ASSERT_TRUE(second.point(300, 0, 100));
    ASSERT_TRUE(second.finishFibre());
    ASSERT_TRUE(second.closeWindow());
    EXPECT_EQ(second.digitizer().wait(), 0) << second.log();
    EXPECT_NE(second.log().find("Kept the earlier session's m/recover1.raw as m/recover1 "),
              std::string::npos)
        << second.log();
  }
  // every file of both sessions: the second's fibre, the first's two fibres in both stages
  std::map<std::string, long> points;
  for (const auto& e : std::filesystem::directory_iterator(dir.file("m")))
    points[e.path().filename().string()] = pointsIn(e.path().string());
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points["recover1.raw"], 1);
  EXPECT_EQ(points["recover2.raw"], 4);
  points.erase("recover1.raw");
  points.erase("recover2.raw");
  EXPECT_EQ(points.begin()->first.rfind("recover1 ", 0), 0u) << points.begin()->first;
  EXPECT_EQ(points.begin()->second, 2);
}

namespace {
// whether a point file holds the point the arm was moved to at p (the stored point has
// the arm's coordinates in another order and sense: their sizes are compared, within 1 mm)
bool holdsPoint(const std::string& path, const Point3& p) {
  setLogSink([](const char*) {});
  Muscle muscle;
  Point3 centre;
  const bool loaded = bool(importRaw(path, muscle, centre));
  setLogSink(nullptr);
  if (!loaded) return false;
  const auto sizes = [](const Point3& q) {
    std::array<double, 3> a{std::fabs(q.x), std::fabs(q.y), std::fabs(q.z)};
    std::sort(a.begin(), a.end());
    return a;
  };
  const std::array<double, 3> want = sizes(p);
  for (const Head& h : muscle.heads)
    for (const Layer& l : h.layers)
      for (const Fibre& f : l.fibres)
        for (const Point3& q : f) {
          const std::array<double, 3> got = sizes(q);
          if (std::fabs(got[0] - want[0]) < 1 && std::fabs(got[1] - want[1]) < 1 &&
              std::fabs(got[2] - want[2]) < 1)
            return true;
        }
  return false;
}
}  // namespace

// two digitisers at once on one muscle folder (each on its own screen and arm): B opens
// A's recovery file, adds a fibre and saves it over A's recover1.raw; A's next autosave
// finds recover1.raw no longer the file it wrote and keeps B's under a dated name
TEST(WorkKept, TwoSessionsAtOnceOnOneFolderLoseNothing) {
  XvfbServer screenA, screenB;
  ASSERT_FALSE(screenA.display().empty());
  ASSERT_FALSE(screenB.display().empty());
  TempDir dir;
  const Point3 fromB{300, 200, 100};
  Session a(screenA, dir);
  ASSERT_TRUE(a.ready());
  ASSERT_TRUE(a.nameMuscleAndHead()) << a.log();
  for (int fibre = 0; fibre < 2; ++fibre) {
    ASSERT_TRUE(a.point(320, 30 * fibre, 80));
    ASSERT_TRUE(a.point(330, 30 * fibre, 120));
    ASSERT_TRUE(a.finishFibre());
    const std::string saved = dir.file(fibre == 0 ? "m/recover1.raw" : "m/recover2.raw");
    ASSERT_TRUE(waitForFile(saved, kReplyTimeoutMs)) << a.log();
  }
  {
    Session b(screenB, dir, {"--open", "m/recover2.raw"});
    ASSERT_TRUE(b.ready());
    ASSERT_TRUE(b.point(fromB.x, fromB.y, fromB.z));
    ASSERT_TRUE(b.finishFibre());
    ASSERT_TRUE(b.closeWindow());
    EXPECT_EQ(b.digitizer().wait(), 0) << b.log();
    EXPECT_NE(b.log().find("Kept the earlier session's m/recover1.raw as m/recover1 "),
              std::string::npos)
        << b.log();
    EXPECT_TRUE(holdsPoint(dir.file("m/recover1.raw"), fromB)) << b.log();
  }
  ASSERT_TRUE(a.point(340, 90, 80));
  ASSERT_TRUE(a.finishFibre());
  ASSERT_TRUE(a.closeWindow());
  EXPECT_EQ(a.digitizer().wait(), 0) << a.log();
  EXPECT_NE(a.log().find("Kept the earlier session's m/recover1.raw as m/recover1 "),
            std::string::npos)
      << a.log();

  // A's files hold A's work; B's fibre is in a kept file, beside A's first recover1.raw
  EXPECT_EQ(pointsIn(dir.file("m/recover1.raw")), 5);
  EXPECT_FALSE(holdsPoint(dir.file("m/recover1.raw"), fromB));
  EXPECT_EQ(pointsIn(dir.file("m/recover2.raw")), 4);
  std::map<long, int> keptByPoints;
  bool keptB = false;
  for (const auto& e : std::filesystem::directory_iterator(dir.file("m"))) {
    const std::string name = e.path().filename().string();
    if (name == "recover1.raw" || name == "recover2.raw") continue;
    EXPECT_EQ(name.rfind("recover", 0), 0u) << name;
    ++keptByPoints[pointsIn(e.path().string())];
    keptB = keptB || holdsPoint(e.path().string(), fromB);
  }
  EXPECT_TRUE(keptB) << "B's fibre is in no file";
  EXPECT_EQ(keptByPoints[2], 1) << "A's first recover1.raw, kept by B";
  EXPECT_EQ(keptByPoints[5], 1) << "B's recover1.raw, kept by A";
}

// "--open FILE" starts with the file's muscle and heads: no name panels, the arm's next
// fibre goes on where the file ended; a file that cannot be loaded stops the start
TEST(WorkKept, OpenContinuesAMuscleInOneCommand) {
  XvfbServer x;
  ASSERT_FALSE(x.display().empty());
  TempDir dir;
  writeFile(dir.file("day1.raw"),
            "0.000000\n0.000000\n0.000000\nm\n1\nh\n1\n2\n10\n0\n0\n0\n0\n0\n0\n0\n10\n"
            "2\n1\n2\n3\n4\n5\n6\n0\n");
  {
    Session s(x, dir, {"--open", "day1.raw"});
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.point(320, 0, 80));
    ASSERT_TRUE(s.finishFibre());
    // the window takes the samples on its own time: the end of the process settles it
    ASSERT_TRUE(s.closeWindow());
    EXPECT_EQ(s.digitizer().wait(), 0);
    EXPECT_EQ(pointsIn(dir.file("m/recover1.raw")), 3) << s.log();
    EXPECT_NE(s.log().find("Successfully loaded recovery file "), std::string::npos) << s.log();
  }
  writeFile(dir.file("bad.raw"), "0\n0\nnan\nm\n0\n");
  ChildProcess refused({builtBinary("stelvane-digitizer"), "--open", "bad.raw"}, x.display(),
                       dir.path());
  EXPECT_EQ(refused.wait(), 2);
  EXPECT_EQ(refused.stderrText(), "Cannot open bad.raw, line 3: a number that is not finite.\n");
}

// closing by the window manager and each stop signal, with points captured in a fibre
// that is not finished: they are in the next recovery file when the process has ended
TEST(WorkKept, ClosingOrStoppingDuringCaptureSavesTheLastPoints) {
  XvfbServer x;
  ASSERT_FALSE(x.display().empty());
  for (int how : {0, SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(how);
    TempDir dir;
    Session s(x, dir);
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.nameMuscleAndHead()) << s.log();
    ASSERT_TRUE(s.point(320, 0, 80));
    ASSERT_TRUE(s.finishFibre());
    ASSERT_TRUE(waitForFile(dir.file("m/recover1.raw"), kReplyTimeoutMs)) << s.log();
    ASSERT_TRUE(s.point(330, 20, 120));
    ASSERT_TRUE(s.point(340, 20, 130));
    if (how == 0) {
      ASSERT_TRUE(s.closeWindow());
      EXPECT_EQ(s.digitizer().wait(), 0);
    } else {
      ASSERT_EQ(kill(s.digitizer().pid(), how), 0);
      EXPECT_EQ(s.digitizer().wait(), 128 + how);
    }
    EXPECT_EQ(pointsIn(dir.file("m/recover2.raw")), 3) << s.log();
    EXPECT_EQ(pointsIn(dir.file("m/recover1.raw")), 1);
    EXPECT_NE(s.log().find("Disconnecting from arm.\n"), std::string::npos) << s.log();
  }
}
}  // namespace
