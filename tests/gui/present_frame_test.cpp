// how a frame is shown: copied to the window, the back buffer keeping it, only the part
// that changed; the whole window after it was uncovered; and a copy larger than the
// window's buffer (the window shrank between the GL's look at its size and the copy)
// refused quietly, the next frame copied whole. GL under a private Xvfb.
// gtest before the X headers, whose macros (None, Bool) would rename its names
#include <gtest/gtest.h>
// clang-format off
#include <GL/glx.h>
#include <X11/Xlib.h>
// clang-format on

#include <poll.h>

#include <string>

#include "app/present_glut.h"
#include "tests/support/gl_window.h"
#include "tests/support/screen_pixels.h"

namespace {
constexpr int W = 320, H = 240;

// the back buffer cleared to a colour, in the window's coordinates (y up)
void paint(PixelRect r, float red, float green, float blue) {
  glEnable(GL_SCISSOR_TEST);
  glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
  glClearColor(red, green, blue, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

struct PresentTest : ::testing::Test {
  GlWindow gl{W, H};
  std::string display, window;
  void SetUp() override {
    ASSERT_TRUE(gl.ok());
    display = DisplayString(glXGetCurrentDisplay());
    window = std::to_string(glXGetCurrentDrawable());
    glutDisplayFunc([] {});
    for (int i = 0; i < 20; ++i) glutMainLoopEvent();  // mapped
  }
  WindowPixels shown() {
    glFinish();
    XSync(glXGetCurrentDisplay(), False);
    return WindowPixels::grab(display, window);
  }
};
bool isRed(Pixel p) { return p == Pixel{255, 0, 0}; }
bool isBlue(Pixel p) { return p == Pixel{0, 0, 255}; }
// every pixel of the box (x, y from the top left) passes, but for its edge: a grab can miss
// the window's outermost rows
bool all(const WindowPixels& p, int x0, int y0, int x1, int y1, bool (*test)(Pixel)) {
  return p.count(x0 + 1, y0 + 1, x1 - 1, y1 - 1, test) == (x1 - x0 - 2) * (y1 - y0 - 2);
}
}  // namespace

TEST_F(PresentTest, ChangesAreCopiedExposuresWholeAndACopyTooLargeRefusedQuietly) {
  paint({0, 0, W, H}, 1, 0, 0);
  ASSERT_TRUE(presentFrame(W, H, {0, 0, W, H})) << "the GL copies the back buffer here";
  EXPECT_TRUE(all(shown(), 0, 0, W, H, isRed));
  // the back buffer still holds the frame: blue drawn over a part of it, only that part
  // copied, shows a red window with a blue corner
  paint({0, 0, W, H / 2}, 0, 0, 1);  // the lower half in the back buffer
  ASSERT_TRUE(presentFrame(W, H, {0, 0, W / 2, H / 2}));
  WindowPixels p = shown();
  EXPECT_TRUE(all(p, 0, H / 2, W / 2, H, isBlue)) << "the lower left quarter";
  EXPECT_TRUE(all(p, W / 2, H / 2, W, H, isRed)) << "not copied";
  EXPECT_TRUE(all(p, 0, 0, W, H / 2, isRed));
  // nothing changed: nothing copied; the back buffer's lower right quarter still waits
  ASSERT_TRUE(presentFrame(W, H, {0, 0, 0, 0}));
  EXPECT_TRUE(all(shown(), W / 2, H / 2, W, H, isRed));

  // uncovered (unmapped and mapped again): the exposure is heard on the copy's own
  // connection, the window loop's cue for a frame, and that frame is copied whole
  Display* d = glXGetCurrentDisplay();
  const Window w = glXGetCurrentDrawable();
  ASSERT_GE(exposureConnection(), 0);
  XUnmapWindow(d, w);
  XMapWindow(d, w);
  XSync(d, False);
  bool heard = false;
  for (int i = 0; i < 100 && !heard; ++i) {
    pollfd connection{exposureConnection(), POLLIN, 0};
    poll(&connection, 1, 100);
    heard = exposurePending();
  }
  EXPECT_TRUE(heard);
  EXPECT_FALSE(exposurePending()) << "heard once";
  for (int i = 0; i < 20; ++i) glutMainLoopEvent();
  ASSERT_TRUE(presentFrame(W, H, {0, 0, 1, 1}));
  EXPECT_TRUE(all(shown(), W / 2, H / 2, W, H, isBlue));

  // (one test: the copy is set up once for the process's one window)
  paint({0, 0, W, H}, 1, 0, 0);
  ASSERT_TRUE(presentFrame(W, H, {0, 0, W, H}));
  // the window shrinks; the GL takes the new size, and the frame is copied at the old one
  XResizeWindow(d, glXGetCurrentDrawable(), W / 2, H / 2);
  XSync(d, False);
  followWindowSize(true);
  paint({0, 0, W / 2, H / 2}, 0, 0, 1);
  presentFrame(W, H, {0, 0, W, H});
  XSync(d, False);  // the server's refusal comes back here, and the process goes on
  // the next frame, at the window's size, is copied whole though it names one pixel
  ASSERT_TRUE(presentFrame(W / 2, H / 2, {0, 0, 1, 1}));
  EXPECT_TRUE(all(shown(), 0, 0, W / 2, H / 2, isBlue));
}
