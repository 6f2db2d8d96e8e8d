#include "tests/support/screen_pixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

Pixel WindowPixels::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {-1, -1, -1};
  return pixels_[std::size_t(y) * width_ + x];
}

bool WindowPixels::anyNear(int x, int y, int radius, const std::function<bool(Pixel)>& test) const {
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx)
      if (test(at(x + dx, y + dy))) return true;
  return false;
}

int WindowPixels::count(int x0, int y0, int x1, int y1,
                        const std::function<bool(Pixel)>& test) const {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += test(at(x, y)) ? 1 : 0;
  return n;
}

namespace {
// Xlib's own handler ends the process, which would leave the test's X server and child
// running: a refused request only makes the grab come back empty
int ignoreXError(Display*, XErrorEvent*) { return 0; }
}  // namespace

WindowPixels WindowPixels::grab(const std::string& display, const std::string& windowId) {
  WindowPixels out;
  Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return out;
  const auto previousHandler = XSetErrorHandler(ignoreXError);
  const Window w = static_cast<Window>(std::strtoul(windowId.c_str(), nullptr, 10));
  // read from the root window the part of it where the window sits: without a window
  // manager the window's border puts its corner just off the screen, and GetImage
  // refuses any area that is not on it. pixels off the screen read as (-1, -1, -1).
  XWindowAttributes attrs, rootAttrs;
  int rootX = 0, rootY = 0;
  Window child;
  if (XGetWindowAttributes(dpy, w, &attrs) && XGetWindowAttributes(dpy, attrs.root, &rootAttrs) &&
      XTranslateCoordinates(dpy, w, attrs.root, 0, 0, &rootX, &rootY, &child)) {
    const int x0 = std::max(rootX, 0), y0 = std::max(rootY, 0);
    const int x1 = std::min(rootX + attrs.width, rootAttrs.width);
    const int y1 = std::min(rootY + attrs.height, rootAttrs.height);
    XImage* image = x1 > x0 && y1 > y0 ? XGetImage(dpy, attrs.root, x0, y0, unsigned(x1 - x0),
                                                   unsigned(y1 - y0), AllPlanes, ZPixmap)
                                       : nullptr;
    if (image) {
      out.width_ = attrs.width;
      out.height_ = attrs.height;
      out.pixels_.assign(std::size_t(out.width_) * out.height_, Pixel{-1, -1, -1});
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          const unsigned long v = XGetPixel(image, x - x0, y - y0);
          out.pixels_[std::size_t(y - rootY) * out.width_ + (x - rootX)] = {
              int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff)};
        }
      XDestroyImage(image);
    }
  }
  XSync(dpy, False);
  XSetErrorHandler(previousHandler);
  XCloseDisplay(dpy);
  return out;
}

namespace {
// a window's damage events on a connection of the test's own: `damaged` says whether the
// window was drawn since the last call, waiting up to ms for it
class DamageEvents {
 public:
  DamageEvents(const std::string& display, const std::string& windowId)
      : dpy_(XOpenDisplay(display.c_str())) {
    if (!dpy_) return;
    previousHandler_ = XSetErrorHandler(ignoreXError);
    int errorBase = 0;
    if (!XDamageQueryExtension(dpy_, &eventBase_, &errorBase)) return;
    const Window w = static_cast<Window>(std::strtoul(windowId.c_str(), nullptr, 10));
    damage_ = XDamageCreate(dpy_, w, XDamageReportNonEmpty);
    XSync(dpy_, False);
  }
  ~DamageEvents() {
    if (!dpy_) return;
    if (damage_) XDamageDestroy(dpy_, damage_);
    XSync(dpy_, False);
    XSetErrorHandler(previousHandler_);
    XCloseDisplay(dpy_);
  }
  bool ok() const { return damage_ != 0; }
  // true when drawn (the damage taken), false after ms without
  bool damaged(int ms) {
    for (;;) {
      bool any = false;
      while (XPending(dpy_) > 0) {
        XEvent ev;
        XNextEvent(dpy_, &ev);
        any = any || ev.type == eventBase_ + XDamageNotify;
      }
      if (any) {
        XDamageSubtract(dpy_, damage_, None, None);
        XSync(dpy_, False);
        return true;
      }
      pollfd pfd{ConnectionNumber(dpy_), POLLIN, 0};
      if (poll(&pfd, 1, std::max(ms, 0)) <= 0) return false;
    }
  }

 private:
  Display* dpy_;
  XErrorHandler previousHandler_ = nullptr;
  int eventBase_ = 0;
  Damage damage_ = 0;
};

using Clock = std::chrono::steady_clock;
int msUntil(Clock::time_point t) {
  return int(std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count());
}
}  // namespace

WindowPixels waitForPixels(const std::string& display, const std::string& windowId,
                           const std::function<bool(const WindowPixels&)>& test) {
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  WindowPixels pixels = WindowPixels::grab(display, windowId);
  if (!pixels.empty() && test(pixels)) return pixels;
  // a redraw of the window raises a damage event: grab again after each one
  DamageEvents events(display, windowId);
  while (events.ok() && Clock::now() < deadline && events.damaged(msUntil(deadline))) {
    pixels = WindowPixels::grab(display, windowId);
    if (!pixels.empty() && test(pixels)) break;
  }
  return pixels;
}

WindowPixels waitForStill(const std::string& display, const std::string& windowId, int quietMs) {
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  {
    // each damage starts the quiet time again
    DamageEvents events(display, windowId);
    while (events.ok() && Clock::now() < deadline && events.damaged(quietMs)) {
    }
  }
  return WindowPixels::grab(display, windowId);
}

WindowPoint projectToWindow(const Camera& camera, Point3 p, int width, int height) {
  const Point3 f = (camera.target - camera.eye) * (1.0 / length(camera.target - camera.eye));
  Point3 s = cross(f, camera.up);
  s = s * (1.0 / length(s));
  const Point3 u = cross(s, f);
  const Point3 d = p - camera.eye;
  const double xe = dot(s, d), ye = dot(u, d), ze = -dot(f, d);
  const double cot = 1.0 / std::tan(camera.halfAngleY * 3.141592653589793 / 180);
  const double ndcX = cot / camera.aspect * xe / -ze, ndcY = cot * ye / -ze;
  const double xw = (ndcX + 1) * width / 2, yw = (ndcY + 1) * height / 2;
  return {int(std::floor(xw)), height - 1 - int(std::floor(yw))};
}

namespace {
bool isOverlayText(Pixel p) { return p == Pixel{51, 51, 51}; }
}  // namespace

int panelTitleTextPixels(const WindowPixels& p) {
  return p.count(205, 180, 280, 196, isOverlayText);
}
int panelPromptTextPixels(const WindowPixels& p) {
  return p.count(205, 212, 330, 228, isOverlayText);
}
int layerCounterTextPixels(const WindowPixels& p) { return p.count(0, 36, 60, 48, isOverlayText); }
