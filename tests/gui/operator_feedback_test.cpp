// what the operator sees and hears, on the real binary under a private X server driven by
// the virtual arm: the bell rings once for a point and twice for a finished fibre (heard
// by an X client listening for the server's bell notifications), not at all with --quiet;
// the status line's text follows a capture, and a failed save turns it into a warning
// next to the failure message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/bell_listener.h"
#include "tests/support/file_watch.h"
#include "tests/support/gui_session.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_arm_process.h"

namespace {
constexpr int kTimeoutMs = 30000;
constexpr int H = 480;

// the digitiser on the virtual arm, muscle "m" and head "h" named, ready for captures
struct Session {
  explicit Session(std::vector<std::string> options) : arm(dir.path()) {
    if (x.display().empty() || arm.devicePath().empty()) return;
    writeFile(dir.file("answers"), "r r r r r r r r r r r r r r r r r r r r\n");
    const int answers = open(dir.file("answers").c_str(), O_RDONLY | O_CLOEXEC);
    options.insert(options.begin(), builtBinary("stelvane-digitizer"));
    digitizer = std::make_unique<ChildProcess>(options, x.display(), dir.path(), answers);
    close(answers);
    window = waitForWindow(x.display(), "Stelvane Digitizer Application");
    if (window.empty() || arm.command("wait 5") != "ok waited 5") return;
    // the arm is read whatever the window does: each step waits until the window took it
    xdo(x.display(), "windowfocus --sync " + window);
    xdo(x.display(), "type --delay 10 m");
    xdo(x.display(), "key Return");
    waitForPixels(x.display(), window, [](const WindowPixels& p) {
      return layerCounterTextPixels(p) > 0 && panelPromptTextPixels(p) > 20;  // head name
    });
    xdo(x.display(), "type --delay 10 h");
    xdo(x.display(), "key Return");
    const WindowPixels px = waitForPixels(
        x.display(), window, [](const WindowPixels& p) { return panelTitleTextPixels(p) == 0; });
    ready = panelTitleTextPixels(px) == 0;
  }
  std::string errors() const { return digitizer ? digitizer->stderrText() : "no digitiser"; }

  XvfbServer x;
  TempDir dir;
  VirtualArmProcess arm;
  std::unique_ptr<ChildProcess> digitizer;
  std::string window;
  bool ready = false;
};

bool isText(Pixel p) { return p == Pixel{51, 51, 51}; }  // the overlay's grey, 0.2
bool isRed(Pixel p) { return colourIs(p, 0.8, 0.05, 0.05); }

// the status line's rows, y from the top: the work row (head, layer, fibre) and the row
// with the arm on the left and the last save further right
int workRowText(const WindowPixels& p) { return p.count(0, H - 30, 600, H - 16, isText); }
// the messages stack above the status line
int messageRed(const WindowPixels& p) { return p.count(0, H - 130, 400, H - 32, isRed); }
// the last save's place on the status line (right of a connected arm's text)
int saveRowRed(const WindowPixels& p) { return p.count(270, H - 16, 610, H, isRed); }

TEST(OperatorFeedback, BellStatusLineAndFailedSaveOnTheRealWindow) {
  Session s({});
  ASSERT_TRUE(s.ready) << s.errors();
  BellListener bells(s.x.display());
  ASSERT_TRUE(bells.ok());

  const WindowPixels before = WindowPixels::grab(s.x.display(), s.window);
  const int emptyFibreText = workRowText(before);
  ASSERT_GT(emptyFibreText, 50) << "status line drawn";

  ASSERT_EQ(s.arm.command("move 320 30 80").rfind("ok tip", 0), 0u);
  ASSERT_TRUE(holdButton(s.arm, 1));
  EXPECT_EQ(bells.waitFor(1), 1) << s.errors();
  // "0 points" has become "1 point": the row's text reads differently
  const WindowPixels afterPoint =
      waitForPixels(s.x.display(), s.window,
                    [&](const WindowPixels& p) { return workRowText(p) != emptyFibreText; });
  EXPECT_NE(workRowText(afterPoint), emptyFibreText);

  ASSERT_TRUE(holdButton(s.arm, 2));
  EXPECT_EQ(bells.waitFor(3), 3) << "twice for the finished fibre";
  ASSERT_TRUE(waitForFile(s.dir.file("m/recover1.raw"), kTimeoutMs)) << s.errors();

  // the muscle folder cannot be written (a folder where the save's temporary file goes
  // stops even a superuser, for whom the permissions are no obstacle)
  ASSERT_EQ(mkdir(s.dir.file("m/recover1.raw.tmp").c_str(), 0755), 0);
  ASSERT_EQ(chmod(s.dir.file("m").c_str(), 0555), 0);
  xdo(s.x.display(), "key s");
  // the message shows for a few seconds
  const WindowPixels told = waitForPixels(s.x.display(), s.window,
                                          [](const WindowPixels& p) { return messageRed(p) > 20; });
  EXPECT_GT(messageRed(told), 20) << "the failure among the messages";
  EXPECT_GT(saveRowRed(told), 20) << "the warning on the status line";
  // the message goes after a few seconds; the warning stays until a save succeeds
  const WindowPixels later = waitForPixels(
      s.x.display(), s.window, [](const WindowPixels& p) { return messageRed(p) == 0; });
  EXPECT_EQ(messageRed(later), 0);
  EXPECT_GT(saveRowRed(later), 20);
  EXPECT_EQ(saveRowRed(before), 0);
  EXPECT_NE(s.digitizer->stderrText().find("Could not export RAW to m/recover1.raw: "),
            std::string::npos);
  EXPECT_EQ(bells.count(), 3) << "a save rings nothing";

  chmod(s.dir.file("m").c_str(), 0755);
  ASSERT_TRUE(sendDeleteWindow(s.x.display(), s.window));
  EXPECT_EQ(s.digitizer->wait(), 0);
}

TEST(OperatorFeedback, QuietRingsNoBell) {
  Session s({"--quiet"});
  ASSERT_TRUE(s.ready) << s.errors();
  BellListener bells(s.x.display());
  ASSERT_TRUE(bells.ok());
  ASSERT_EQ(s.arm.command("move 320 30 80").rfind("ok tip", 0), 0u);
  ASSERT_TRUE(holdButton(s.arm, 1));
  ASSERT_TRUE(holdButton(s.arm, 2));
  // the autosave comes in the same step as the finished fibre's bell would
  ASSERT_TRUE(waitForFile(s.dir.file("m/recover1.raw"), kTimeoutMs)) << s.errors();
  EXPECT_EQ(bells.count(), 0);
  ASSERT_TRUE(sendDeleteWindow(s.x.display(), s.window));
  EXPECT_EQ(s.digitizer->wait(), 0);
}
}  // namespace

namespace {
// the rows above the operator's messages and the status line, which tell of time passing
constexpr int kSceneRows = H - 120;
// still this long, the window has finished what it was drawing: a capture ring lasts 0.9 s
// at 30 frames a second, a key's frame comes within a few milliseconds on a quiet machine
constexpr int kStillMs = 1000;
int differingScene(const WindowPixels& a, const WindowPixels& b) {
  int n = 0;
  for (int y = 0; y < kSceneRows; ++y)
    for (int x = 0; x < a.width(); ++x) n += !(a.at(x, y) == b.at(x, y));
  return n;
}
}  // namespace

// the frames of captures and of their rings are drawn over the frame before, only where
// something changed: once the last ring is over the window shows what drawing everything
// again shows (up to the few pixels where a new point ties in depth with its segment)
TEST(OperatorFeedback, CapturesDrawnOverTheLastFrameLookAsAWholeRedraw) {
  Session s({"--quiet"});
  ASSERT_TRUE(s.ready) << s.errors();
  const WindowPixels before = waitForStill(s.x.display(), s.window, kStillMs);
  // points of a fibre, the stylus moving between them, then away
  for (const char* to : {"move 320 30 80", "move 290 45 60", "move 335 10 100"}) {
    ASSERT_EQ(s.arm.command(to).rfind("ok tip", 0), 0u);
    ASSERT_TRUE(holdButton(s.arm, 1));
  }
  ASSERT_EQ(s.arm.command("move 300 60 40").rfind("ok tip", 0), 0u);
  const WindowPixels shown = waitForStill(s.x.display(), s.window, kStillMs);
  EXPECT_GT(differingScene(before, shown), 20) << "the points and the marker moved";

  // Tab selects the only head again: its fibres drawn again from nothing, the whole frame
  xdo(s.x.display(), "key Tab");
  const WindowPixels redrawn = waitForStill(s.x.display(), s.window, kStillMs);
  EXPECT_LE(differingScene(shown, redrawn), 20);
  EXPECT_EQ(workRowText(shown), workRowText(redrawn));

  // sizes one after another faster than frames: the frames follow the window's size (a
  // copy the window's buffer could not hold would end the process), and the last is the
  // whole picture at the last size, its status line at the new bottom
  xdo(s.x.display(), "windowsize " + s.window + " 500 400 windowsize " + s.window +
                         " 700 520 windowsize " + s.window + " 600 450 windowsize " + s.window +
                         " 720 540");
  xdo(s.x.display(), "mousemove --window " + s.window + " 10 10");  // one more frame
  const WindowPixels resized = waitForPixels(s.x.display(), s.window, [](const WindowPixels& p) {
    return p.width() == 720 && p.height() == 540 &&
           p.count(0, 540 - 30, 600, 540 - 16, isText) > 50;
  });
  ASSERT_TRUE(s.digitizer->running()) << s.errors();
  EXPECT_GT(resized.count(0, 540 - 30, 600, 540 - 16, isText), 50) << "status line at the bottom";
  const WindowPixels settledThere = waitForStill(s.x.display(), s.window, kStillMs);
  xdo(s.x.display(), "key Tab");
  const WindowPixels redrawnThere = waitForStill(s.x.display(), s.window, kStillMs);
  int differ = 0;
  for (int y = 0; y < 540 - 120; ++y)
    for (int x = 0; x < 720; ++x) differ += !(settledThere.at(x, y) == redrawnThere.at(x, y));
  EXPECT_LE(differ, 20);

  ASSERT_TRUE(sendDeleteWindow(s.x.display(), s.window));
  EXPECT_EQ(s.digitizer->wait(), 0);
}
