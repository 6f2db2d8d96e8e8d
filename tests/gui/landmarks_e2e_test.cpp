// landmarks touched with the stylus, end to end: the real binary on a private X server and
// the virtual arm, K as a real key event and the arm's point button. each landmark is in
// the landmark file beside the newest recovery file where the stylus read it; Ctrl+Z takes
// the last one back and Ctrl+Y puts it back, in that file too; a second session opened on
// the file has them (its K arms a free one) and keeps them in its saves; the companion's
// measure takes the origin and insertion as its line of action.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "files/landmark_file.h"
#include "files/muscle_folder.h"
#include "files/raw_file.h"
#include "tests/support/file_watch.h"
#include "tests/support/gui_session.h"
#include "tests/support/offline_app.h"
#include "tests/support/points_in_file.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_arm_process.h"

namespace {
constexpr int kTimeoutMs = 30000;
const double kPi = std::acos(-1.0);

Point3 armToModel(Point3 a) { return {a.x, a.z, -a.y}; }

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// muscle "m", one head of three straight fibres at 20 degrees to the arm's x axis in its
// x-y plane, in the first layer's own frame (the arm's model axes): m/start.raw
void writeStartFile(const std::string& dir) {
  auto editor = offlineApp();
  editor->setMuscleName("m");
  editor->addHead();
  editor->setHeadName("h");
  const Point3 along{std::cos(20 * kPi / 180), std::sin(20 * kPi / 180), 0};
  for (int f = 0; f < 3; ++f) {
    for (int k = 0; k < 3; ++k)
      editor->addPoint(armToModel(Point3{320, -40.0 + 15 * f, 90} + along * (15.0 * k)));
    editor->addFibre();
  }
  ScopedChdir in(dir);
  ASSERT_TRUE(exportRaw(editor->muscle(), "start.raw", {0, 0, 0}));
}

// one run of the digitiser in the folder on its own virtual arm, opened on a point file
class ArmSession {
 public:
  ArmSession(const XvfbServer& x, const TempDir& dir, const std::string& pointFile)
      : display_(x.display()) {
    std::filesystem::remove(dir.file("COM1"));  // the link an earlier session's arm left
    arm_ = std::make_unique<VirtualArmProcess>(dir.path());
    // on a busy machine the handshake can time out: the operator answers by retrying
    writeFile(dir.file("answers"), "r r r r r r r r r r r r r r r r r r r r\n");
    const int answers = open(dir.file("answers").c_str(), O_RDONLY | O_CLOEXEC);
    digitizer_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{builtBinary("stelvane-digitizer"), "--open", pointFile}, display_,
        dir.path(), answers);
    close(answers);
    window_ = waitForWindow(display_, "Stelvane Digitizer Application");
  }
  ~ArmSession() { arm_->command("quit"); }

  // the window is up with the file's muscle, the arm connected (motion packets flow)
  ::testing::AssertionResult ready() {
    if (window_.empty()) return ::testing::AssertionFailure() << "no window " << log();
    if (!told("Successfully loaded recovery file", 1)) return ::testing::AssertionFailure();
    if (arm_->command("wait 5") != "ok waited 5") return ::testing::AssertionFailure() << log();
    if (log().find("Successfully connected to arm") == std::string::npos)
      return ::testing::AssertionFailure() << "not connected " << log();
    xdo(display_, "windowfocus --sync " + window_);
    return ::testing::AssertionSuccess();
  }
  // keys typed into the window; true once it has said `answer` once more than before
  ::testing::AssertionResult keys(const std::string& k, const std::string& answer) {
    const int before = count(log(), answer);
    xdo(display_, "key " + k);
    return told(answer, before + 1);
  }
  // the stylus on p (arm axes) and the point button pressed there; true once the window
  // said the landmark was recorded and saved the muscle. tip: where the arm says it is
  ::testing::AssertionResult touch(const std::string& name, Point3 p, Point3& tip) {
    std::ostringstream move;
    move << "move " << p.x << ' ' << p.y << ' ' << p.z;
    const std::string reply = arm_->command(move.str());
    if (!VirtualArmProcess::tipOf(reply, tip)) return ::testing::AssertionFailure() << reply;
    const int saved = count(log(), "Saved ");
    const std::string recorded = "Landmark \"" + name + "\" recorded at ";
    const int before = count(log(), recorded);
    if (!holdButton(*arm_, 1)) return ::testing::AssertionFailure() << "button 1";
    if (!told(recorded, before + 1)) return ::testing::AssertionFailure();
    return told("Saved ", saved + 1);
  }
  ::testing::AssertionResult closeWindow() {
    if (!sendDeleteWindow(display_, window_)) return ::testing::AssertionFailure() << "close";
    const int status = digitizer_->wait();
    if (status != 0) return ::testing::AssertionFailure() << "status " << status << log();
    return ::testing::AssertionSuccess();
  }
  std::string log() const { return digitizer_->stderrText(); }

 private:
  ::testing::AssertionResult told(const std::string& text, int times) {
    if (waitForText(digitizer_->stderrPath(), text, times, kTimeoutMs))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "never said \"" << text << "\" " << log();
  }
  std::string display_;
  std::unique_ptr<VirtualArmProcess> arm_;
  std::unique_ptr<ChildProcess> digitizer_;
  std::string window_;
};

// the newest recovery file of muscle m, relative to the folder
std::string newestIn(const TempDir& dir) {
  ScopedChdir in(dir.path());
  return newestRecoveryFile("m");
}

// the landmark file beside the newest recovery file holds these, as the stylus read them
// (the window works in single precision from the same encoder counts: far below a count)
::testing::AssertionResult newestHolds(const TempDir& dir, const Landmarks& expected) {
  const std::string newest = newestIn(dir);
  Landmarks got;
  std::string reason;
  const std::string path = dir.file(landmarkPathBeside(newest));
  if (readLandmarkFile(path, got, reason) != LandmarkRead::read)
    return ::testing::AssertionFailure() << "no landmarks beside " << newest << " " << reason;
  bool same = got.size() == expected.size();
  for (std::size_t i = 0; same && i < got.size(); ++i)
    same = got[i].name == expected[i].name && length(got[i].point - expected[i].point) < 0.002;
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << path << " holds:\n" << readFile(path);
}

// the three numbers after `before` in text, in parentheses: "origin (1.000 2.000 3.000)"
bool pointAfter(const std::string& text, const std::string& before, Point3& p) {
  const std::size_t at = text.find(before + " (");
  return at != std::string::npos &&
         std::sscanf(text.c_str() + at + before.size() + 2, "%lf %lf %lf", &p.x, &p.y, &p.z) == 3;
}

TEST(LandmarksEndToEnd, TouchedUndoneRedoneLoadedAndTheLineOfActionOfMeasure) {
  XvfbServer x;
  ASSERT_FALSE(x.display().empty());
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(writeStartFile(dir.path()));
  Point3 origin, insertion, notch;
  std::string saved;
  {
    ArmSession s(x, dir, "m/start.raw");
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.keys("k", "Landmark \"origin\": touch it and press button 1"));
    ASSERT_TRUE(s.touch("origin", {300, 0, 100}, origin));
    const Landmark o{kOriginLandmark, armToModel(origin)};
    EXPECT_TRUE(newestHolds(dir, {o}));
    ASSERT_TRUE(s.keys("k", "Landmark \"insertion\": touch it and press button 1"));
    ASSERT_TRUE(s.touch("insertion", {400, 0, 100}, insertion));
    EXPECT_NE(s.log().find("; the line of action is origin to insertion."), std::string::npos)
        << s.log();
    const Landmark i{kInsertionLandmark, armToModel(insertion)};
    EXPECT_TRUE(newestHolds(dir, {o, i}));
    EXPECT_EQ(pointsIn(dir.file(newestIn(dir))), 9);  // the presses took no fibre point

    ASSERT_TRUE(s.keys("ctrl+z", "Undid: recorded landmark \"insertion\""));
    EXPECT_TRUE(newestHolds(dir, {o}));
    ASSERT_TRUE(s.keys("ctrl+y", "Redid: recorded landmark \"insertion\""));
    EXPECT_TRUE(newestHolds(dir, {o, i}));
    ASSERT_TRUE(s.closeWindow());
    saved = newestIn(dir);
    EXPECT_TRUE(newestHolds(dir, {o, i}));
  }
  {
    // the file's landmarks came back: K goes on to a free one, and the save keeps all three
    ArmSession s(x, dir, saved);
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.keys("k", "Landmark \"landmark 1\": touch it and press button 1"));
    ASSERT_TRUE(s.touch("landmark 1", {350, 60, 110}, notch));
    EXPECT_TRUE(newestHolds(dir, {{kOriginLandmark, armToModel(origin)},
                                  {kInsertionLandmark, armToModel(insertion)},
                                  {"landmark 1", armToModel(notch)}}));
    ASSERT_TRUE(s.closeWindow());
  }

  // measure without --axis: the stored origin to insertion, in the arm's axes
  const ProgramResult m = runProgram({builtBinary("stelvane"), "measure", dir.file(newestIn(dir))});
  ASSERT_EQ(m.status, 0) << m.err;
  EXPECT_NE(m.err.find("no --axis: the line of action is the stored one"), std::string::npos)
      << m.err;
  Point3 from, to;
  ASSERT_TRUE(pointAfter(m.err, "origin", from) && pointAfter(m.err, "insertion", to)) << m.err;
  EXPECT_LT(length(from - origin), 0.002) << m.err;
  EXPECT_LT(length(to - insertion), 0.002) << m.err;
  // every fibre at 20 degrees to it (the arm reaches each point within 0.05 mm)
  int n = 0;
  double mean = 0;
  const std::size_t row = m.out.find("pennation deg");
  ASSERT_NE(row, std::string::npos) << m.out;
  ASSERT_EQ(std::sscanf(m.out.c_str() + row, "pennation deg %d %lf", &n, &mean), 2) << m.out;
  EXPECT_EQ(n, 3);
  EXPECT_NEAR(mean, 20, 0.1) << m.out;
}
}  // namespace
