// a researcher's first session on the real binary under a private X server, driven by the
// virtual arm and real keys: the view comes to the first fibre, the messages name their
// files, the status line marks changes not yet saved, the load panel completes paths, F on
// a layer with fibres warns and compares the landmarks, and -geometry sizes the window.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_watch.h"
#include "tests/support/gui_session.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_arm_process.h"

namespace {
constexpr int kTimeoutMs = 30000;
constexpr int W = 640, H = 480;

bool isText(Pixel p) { return p == Pixel{51, 51, 51}; }  // the overlay's grey, 0.2
bool isGreen(Pixel p) { return colourIs(p, 0.0, 0.45, 0.1); }
// a finished fibre of the current layer: its points and segments
bool isLayerFibre(Pixel p) { return colourIs(p, 0, 0, 0.7) || colourIs(p, 0.5, 0.5, 1.0); }
// the last save's place on the status line (right of a connected arm's text)
int saveRowText(const WindowPixels& p) { return p.count(270, H - 16, 610, H, isText); }
int messageGreen(const WindowPixels& p) { return p.count(0, H - 130, 600, H - 32, isGreen); }
int fibrePixels(const WindowPixels& p) { return p.count(0, 40, W - 30, H - 40, isLayerFibre); }

struct Session {
  explicit Session(std::vector<std::string> options = {}) : arm(dir.path()) {
    if (x.display().empty() || arm.devicePath().empty()) return;
    // on a busy machine the handshake can time out: the operator answers by retrying
    writeFile(dir.file("answers"), "r r r r r r r r r r r r r r r r r r r r\n");
    const int answers = open(dir.file("answers").c_str(), O_RDONLY | O_CLOEXEC);
    options.insert(options.begin(), builtBinary("stelvane-digitizer"));
    digitizer = std::make_unique<ChildProcess>(options, x.display(), dir.path(), answers);
    close(answers);
    window = waitForWindow(x.display(), "Stelvane Digitizer Application");
    ready = !window.empty() && arm.command("wait 5") == "ok waited 5";
  }
  std::string log() const { return digitizer ? digitizer->stderrText() : "no digitiser"; }
  // waits until the digitiser has logged text `times` times
  bool told(const std::string& text, int times = 1) {
    return waitForText(digitizer->stderrPath(), text, times, kTimeoutMs);
  }
  bool point(Point3 at) {
    std::ostringstream move;
    move << "move " << at.x << ' ' << at.y << ' ' << at.z;
    return arm.command(move.str()).rfind("ok", 0) == 0 && holdButton(arm, 1);
  }
  void key(const std::string& k) { xdo(x.display(), "key " + k); }
  WindowPixels until(const std::function<bool(const WindowPixels&)>& test) {
    return waitForPixels(x.display(), window, test);
  }

  XvfbServer x;
  TempDir dir;
  VirtualArmProcess arm;
  std::unique_ptr<ChildProcess> digitizer;
  std::string window;
  bool ready = false;
};

TEST(FirstDay, ViewMessagesUnsavedMarkLoadPanelAndFrameWarnings) {
  Session s;
  ASSERT_TRUE(s.ready) << s.log();
  ASSERT_TRUE(nameMuscleAndFirstHead(s.x.display(), s.window));
  // a fibre 300 mm from the origin, where the view starts
  ASSERT_TRUE(s.point({320, 30, 80}));
  ASSERT_TRUE(s.point({360, 30, 90}));
  ASSERT_TRUE(s.point({400, 20, 100}));
  ASSERT_TRUE(holdButton(s.arm, 2));
  ASSERT_TRUE(s.told("Saved m/recover1.raw.")) << s.log();
  const WindowPixels seen = s.until([](const WindowPixels& p) { return fibrePixels(p) > 40; });
  EXPECT_GT(fibrePixels(seen), 40) << "the finished fibre in view";

  // S names its file; the status line says so, and marks a change made after it
  s.key("s");
  ASSERT_TRUE(s.told("Successfully exported RAW to m/recover1.raw.")) << s.log();
  const WindowPixels saved = s.until([](const WindowPixels& p) { return messageGreen(p) > 20; });
  const int savedText = saveRowText(saved);
  ASSERT_GT(savedText, 50);
  s.key("Left");  // the finished fibre, then its last point goes
  s.key("BackSpace");
  const WindowPixels changed =
      s.until([&](const WindowPixels& p) { return saveRowText(p) > savedText + 50; });
  EXPECT_GT(saveRowText(changed), savedText + 50) << "\"Unsaved changes since\" is longer";

  // E names its file
  s.key("e");
  EXPECT_TRUE(s.told("Successfully exported PA to m/m - ")) << s.log();

  // the load panel offers the newest recovery file; Ctrl+U clears it, Tab completes
  s.key("r");
  s.until([](const WindowPixels& p) { return panelTitleTextPixels(p) > 10; });
  s.key("ctrl+u");
  xdo(s.x.display(), "type --delay 10 m/rec");
  s.key("Tab");
  s.key("Return");
  // the work on screen is saved first (recover2), then the completed path is loaded
  EXPECT_TRUE(s.told("Successfully loaded recovery file m/recover")) << s.log();
  EXPECT_EQ(s.log().find("No such file"), std::string::npos) << s.log();

  // F on the layer with its fibre: the warning, then the landmarks compared
  s.key("f");
  EXPECT_TRUE(s.told("Layer 1 holds 1 fibre, which the new frame places")) << s.log();
  for (const Point3& p : {Point3{100, 0, 50}, Point3{60, 0, 50}, Point3{60, 0, 120}})
    ASSERT_TRUE(s.point(p));
  EXPECT_TRUE(s.told("not the same three points?")) << s.log();
  EXPECT_NE(s.log().find("Layer 1 reference frame set: the landmarks moved by "), std::string::npos)
      << s.log();
  ASSERT_TRUE(sendDeleteWindow(s.x.display(), s.window));
  EXPECT_EQ(s.digitizer->wait(), 0) << s.log();
}

TEST(FirstDay, GeometrySizesTheWindow) {
  XvfbServer x;
  ASSERT_FALSE(x.display().empty());
  TempDir dir;
  ChildProcess digitizer({builtBinary("stelvane-digitizer"), "-geometry", "1000x740"}, x.display(),
                         dir.path());
  const std::string window = waitForWindow(x.display(), "Stelvane Digitizer Application");
  ASSERT_FALSE(window.empty()) << digitizer.stderrText();
  EXPECT_NE(runOnDisplay(x.display(), "xdotool getwindowgeometry " + window).find("1000x740"),
            std::string::npos);
  ASSERT_TRUE(sendDeleteWindow(x.display(), window));
  EXPECT_EQ(digitizer.wait(), 0);
}
}  // namespace
