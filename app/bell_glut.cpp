#include "app/bell_glut.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

namespace {
// rings heard as two, not one long one: the second comes a little later
constexpr unsigned kRingGapMs = 180;

void ringOnce() {
  Display* display = glXGetCurrentDisplay();
  if (!display) return;
  XBell(display, 0);  // the bell at its configured volume
  XFlush(display);
}

void ringLater(int left) {
  ringOnce();
  if (left > 1) glutTimerFunc(kRingGapMs, ringLater, left - 1);
}
}  // namespace

void ringWindowBell(int times) {
  if (times > 0) ringLater(times);
}
