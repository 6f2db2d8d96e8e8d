// the real window under a private X server, read back as pixels: the start-up picture,
// a muscle loaded from a point file in its colours and in view, and the "Add Layer" button at work
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <utility>

#include "app/ui_state.h"
#include "files/raw_file.h"
#include "render/view_fit.h"
#include "tests/support/gui_session.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"

namespace {
constexpr int W = 640, H = 480;

bool isText(Pixel p) { return p == Pixel{51, 51, 51}; }  // the overlay's text grey, 0.2
bool isBackground(Pixel p) { return colourIs(p, 0.9, 0.9, 0.9); }

// dark text pixels on the prompt line of the centred panel ("Enter muscle name:" and
// the others start at x = 210, baseline 256 up from the bottom)
int promptTextPixels(const WindowPixels& px) { return px.count(205, 212, 330, 228, isText); }
// the layer counter "Layer:i/n" at (0, H - 46)
int counterTextPixels(const WindowPixels& px) { return px.count(0, 36, 60, 48, isText); }

// two heads; the second one's only fibre (two points) is the last one read, so current
std::string pointFile() {
  std::ostringstream f;
  const auto real = [&](double v) {
    char buf[64];
    snprintf(buf, sizeof buf, "%f\n", v);
    f << buf;
  };
  const auto refs = [&] {
    for (double v : {10, 0, 0, 0, 0, 0, 0, 0, 10}) real(v);
  };
  real(0), real(0), real(0);
  f << "m\n2\n";
  f << "a\n1\n1\n";
  refs();
  f << "1\n";
  real(-60), real(20), real(40);
  f << "b\n1\n1\n";
  refs();
  f << "2\n";
  real(40), real(20), real(-60);
  real(70), real(20), real(-10);
  return f.str();
}

TEST(RenderWindow, StartupPictureLoadedMuscleAndAddLayerClick) {
  XvfbServer x;
  ASSERT_FALSE(x.display().empty());
  TempDir dir;
  ASSERT_EQ(symlink("/nonexistent-serial-device", dir.file("COM1").c_str()), 0);
  writeFile(dir.file("pts.raw"), pointFile());
  ChildProcess digitizer({builtBinary("stelvane-digitizer")}, x.display(), dir.path());
  const std::string window = waitForWindow(x.display(), "Stelvane Digitizer Application");
  ASSERT_FALSE(window.empty()) << digitizer.stderrText();

  Camera camera;
  reshapeCamera(camera, W, H);

  // start-up: the muscle-name panel in the centre over the grid, on the clear colour.
  // every wait below asks for the whole picture it then checks: the window is read
  // while it keeps redrawing, and a grab may catch a frame half written.
  // the grid line at x = 100 runs from z = -100 to 100 on the plane y = 0
  const WindowPoint onGrid = projectToWindow(camera, {100, 0, 60}, W, H);
  const auto isGrid = [](Pixel p) { return colourIs(p, 0.5, 0.5, 0.5); };
  const auto startupChecks = [&](const WindowPixels& p) {
    return std::vector<bool>{promptTextPixels(p) > 20,
                             p.count(205, 180, 280, 196, isText) > 10,  // "Text Entry"
                             isBackground(p.at(560, 100)),
                             !isBackground(p.at(W / 2, H / 2)),  // the panel covers the centre
                             p.anyNear(onGrid.x, onGrid.y, 1, isGrid),
                             isBackground(p.at(onGrid.x + 6, onGrid.y))};
  };
  const auto all = [](const std::vector<bool>& checks) {
    for (bool c : checks)
      if (!c) return false;
    return true;
  };
  WindowPixels px = waitForPixels(x.display(), window,
                                  [&](const WindowPixels& p) { return all(startupChecks(p)); });
  ASSERT_EQ(px.width(), W);
  EXPECT_EQ(startupChecks(px), std::vector<bool>(6, true))
      << "grid at " << onGrid.x << "," << onGrid.y;

  // names, then the point file through the recovery panel
  xdo(x.display(), "windowfocus --sync " + window);
  xdo(x.display(), "type --delay 10 m");
  xdo(x.display(), "key Return");
  px = waitForPixels(x.display(), window, [](const WindowPixels& p) {
    return counterTextPixels(p) > 0 && promptTextPixels(p) > 20;  // head-name panel
  });
  xdo(x.display(), "type --delay 10 h");
  xdo(x.display(), "key Return");
  xdo(x.display(), "key r");
  std::string keys = "key --delay 5";
  for (int i = 0; i < 30; ++i) keys += " BackSpace";
  xdo(x.display(), keys);
  xdo(x.display(), "type --delay 10 pts.raw");
  xdo(x.display(), "key Return");

  // the view fits the loaded muscle, as V does
  {
    Muscle read;
    Point3 centre;
    ASSERT_TRUE(importRaw(dir.file("pts.raw"), read, centre));
    MuscleEditor loaded;
    loaded.takeMuscle(std::move(read));
    const std::optional<ViewFit> fit = fitMuscle(loaded, camera);
    ASSERT_TRUE(fit);
    const Point3 home = layout::kHomeEyeOffset;
    camera.setLookAt(fit->centre + home * (fit->distance / length(home)), fit->centre,
                     layout::kHomeUp);
  }
  const auto isPoint = [](Pixel p) { return colourIs(p, 0.0, 0.7, 0.0); };
  const WindowPoint p0 = projectToWindow(camera, {40, 20, -60}, W, H);
  const WindowPoint p1 = projectToWindow(camera, {70, 20, -10}, W, H);
  const WindowPoint mid = projectToWindow(camera, {55, 20, -35}, W, H);
  const WindowPoint other = projectToWindow(camera, {-60, 20, 40}, W, H);
  const auto isSegment = [](Pixel p) { return colourIs(p, 0.5, 1.0, 0.5); };
  const auto isOtherHead = [](Pixel p) { return colourIs(p, 0.8, 0.8, 0.8); };
  const auto loadedChecks = [&](const WindowPixels& p) {
    return std::vector<bool>{promptTextPixels(p) == 0,
                             p.anyNear(p0.x, p0.y, 1, isPoint),
                             p.anyNear(p1.x, p1.y, 1, isPoint),
                             p.anyNear(mid.x, mid.y, 1, isSegment),
                             p.anyNear(other.x, other.y, 1, isOtherHead),
                             !p.anyNear(other.x, other.y, 1, isPoint),
                             isBackground(p.at(140, 120))};  // just below the one layer card
  };
  px = waitForPixels(x.display(), window,
                     [&](const WindowPixels& p) { return all(loadedChecks(p)); });
  EXPECT_EQ(loadedChecks(px), std::vector<bool>(7, true)) << digitizer.stderrText();
  EXPECT_NE(digitizer.stderrText().find("Successfully loaded recovery file "), std::string::npos);

  // "Add Layer": a second card, and the current one moves down by 10 pixels, so the
  // pixel just below the single card is now covered by the new current card
  const int counterBefore = counterTextPixels(px);
  xdo(x.display(), "mousemove --window " + window + " 350 8 click 1");
  const auto addedChecks = [&](const WindowPixels& p) {
    return std::vector<bool>{!isBackground(p.at(140, 120)),
                             counterTextPixels(p) != counterBefore};  // Layer:2/2 now
  };
  px = waitForPixels(x.display(), window,
                     [&](const WindowPixels& p) { return all(addedChecks(p)); });
  EXPECT_EQ(addedChecks(px), std::vector<bool>(2, true));

  ASSERT_TRUE(sendDeleteWindow(x.display(), window));
  EXPECT_EQ(digitizer.wait(), 0);
}
}  // namespace
