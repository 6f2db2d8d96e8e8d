// the real window dragging a muscle larger than the drag budget: while the button is held
// the picture is a thinned one, and once it is let go the still picture is the full one,
// pixel for pixel what drawing everything again from that view gives
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "render/drag_detail.h"
#include "tests/support/gui_session.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"

namespace {
constexpr int W = 640, H = 480;
// the rows above the operator's messages and the status line, which tell of time passing
constexpr int kSceneRows = H - 120;

// one head: a first layer of zigzag fibres, more points than the drag budget, so thinning
// shows; a current second layer of one fibre
std::string bigPointFile(unsigned fibres, unsigned points) {
  std::string f;
  char buf[64];
  const auto real = [&](double v) {
    snprintf(buf, sizeof buf, "%f\n", v);
    f += buf;
  };
  const auto refs = [&] {
    for (double v : {10, 0, 0, 0, 0, 0, 0, 0, 10}) real(v);
  };
  real(0), real(0), real(0);
  f += "m\n1\nh\n2\n" + std::to_string(fibres) + "\n";
  refs();
  for (unsigned i = 0; i < fibres; ++i) {
    f += std::to_string(points) + "\n";
    const double a = 6.283185307 * i / fibres;
    for (unsigned k = 0; k < points; ++k) {
      const double r = 20 + 60.0 * k / points + (k % 2 ? 3 : -3);
      real(r * std::cos(a)), real(k * 0.8), real(r * std::sin(a));
    }
  }
  f += "1\n";
  refs();
  f += "20\n";
  for (int k = 0; k < 20; ++k) real(-50 + 5 * k), real(40), real(0);
  return f;
}

bool sameScene(const WindowPixels& a, const WindowPixels& b, int* differing = nullptr) {
  int n = 0;
  for (int y = 0; y < kSceneRows; ++y)
    for (int x = 0; x < W; ++x) n += !(a.at(x, y) == b.at(x, y));
  if (differing) *differing = n;
  return n == 0 && a.width() == W && b.width() == W;
}

// the window once it has stopped changing (two grabs in a row the same)
WindowPixels settled(const std::string& display, const std::string& window) {
  WindowPixels last = WindowPixels::grab(display, window);
  return waitForPixels(display, window, [&](const WindowPixels& p) {
    const bool same = sameScene(p, last);
    last = p;
    return same;
  });
}

TEST(ViewDrag, StillPictureAfterADragIsTheFullPicture) {
  constexpr unsigned kFibres = 2800, kPoints = 50;
  static_assert(kFibres * kPoints > kDragWholeLimit, "the drag must thin this muscle");
  XvfbServer x;
  ASSERT_FALSE(x.display().empty());
  TempDir dir;
  ASSERT_EQ(symlink("/nonexistent-serial-device", dir.file("COM1").c_str()), 0);
  writeFile(dir.file("big.raw"), bigPointFile(kFibres, kPoints));
  ChildProcess digitizer({builtBinary("stelvane-digitizer"), "--open", "big.raw"}, x.display(),
                         dir.path());
  const std::string window = waitForWindow(x.display(), "Stelvane Digitizer Application");
  ASSERT_FALSE(window.empty()) << digitizer.stderrText();
  const auto isFibre = [](Pixel p) { return colourIs(p, 0.8, 0.8, 0.95); };
  waitForPixels(x.display(), window,
                [&](const WindowPixels& p) { return p.count(0, 0, W, kSceneRows, isFibre) > 500; });
  const WindowPixels before = settled(x.display(), window);

  // a left drag in small steps, the button still held at the end
  std::string drag = "mousemove --window " + window + " 300 250 mousedown 1";
  for (int i = 1; i <= 8; ++i)
    drag += " mousemove --window " + window + " " + std::to_string(300 + 12 * i) + " " +
            std::to_string(250 + 4 * i);
  xdo(x.display(), drag);
  // the view turned
  ASSERT_FALSE(sameScene(before, waitForPixels(x.display(), window, [&](const WindowPixels& p) {
                           return !sameScene(p, before);
                         })));
  const WindowPixels held = settled(x.display(), window);

  // let go where it is: the same view, now full
  xdo(x.display(), "mouseup 1");
  WindowPixels still = waitForPixels(x.display(), window,
                                     [&](const WindowPixels& p) { return !sameScene(p, held); });
  still = settled(x.display(), window);
  int thinned = 0;
  EXPECT_FALSE(sameScene(still, held, &thinned)) << "the picture after the release is the thinned one";

  // Tab selects the only head again: its fibres drawn again from nothing, in this view
  xdo(x.display(), "key Tab");
  const WindowPixels redrawn = settled(x.display(), window);
  int differing = 0;
  EXPECT_TRUE(sameScene(still, redrawn, &differing)) << differing << " pixels differ";
  EXPECT_GT(thinned, 100);

  ASSERT_TRUE(sendDeleteWindow(x.display(), window));
  EXPECT_EQ(digitizer.wait(), 0);
}
}  // namespace
