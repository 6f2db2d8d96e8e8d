/*
 * Opens its own XKB connection, asks the server for bell notifications on the core keyboard and
 * counts them as they are read. count and waitFor both go through drain, so the tally only grows
 * when a caller asks for it.
 */
#include "tests/support/bell_listener.h"

#include <X11/XKBlib.h>
#include <poll.h>

#include <chrono>

BellListener::BellListener(const std::string& display) {
  int major = XkbMajorVersion, minor = XkbMinorVersion, error = 0;
  // xkbEvent_ receives the base event code of XKB here, and drain compares each event's type with
  // it.
  display_ = XkbOpenDisplay(display.c_str(), &xkbEvent_, &error, &major, &minor, &error);
  if (!display_) return;
  XkbSelectEvents(display_, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
  XSync(display_, False);
}

BellListener::~BellListener() {
  if (display_) XCloseDisplay(display_);
}

int BellListener::count() {
  XSync(display_, False);
  drain();
  return bells_;
}

int BellListener::waitFor(int n, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (count() < n) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) break;
    // Sleeps on the connection's socket until bytes arrive or the time left runs out, then count
    // reads them.
    pollfd p{ConnectionNumber(display_), POLLIN, 0};
    poll(&p, 1, int(left.count()));
  }
  return bells_;
}

void BellListener::drain() {
  while (XPending(display_)) {
    XEvent e;
    XNextEvent(display_, &e);
    if (e.type == xkbEvent_ && reinterpret_cast<XkbEvent&>(e).any.xkb_type == XkbBellNotify)
      ++bells_;
  }
}
