#include "app/present_glut.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <GL/glxext.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstring>

namespace {
bool hasExtension(const char* list, const char* name) {
  const std::size_t n = std::strlen(name);
  for (const char* p = list; p && (p = std::strstr(p, name)); p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

// the window's exposures, heard on a connection of our own: the window system's handler
// only asks for a frame, and a frame that copies only its changes would leave an
// uncovered part of the window blank
class ExposureWatch {
 public:
  ExposureWatch(Display* display, Window window) {
    own_ = XOpenDisplay(DisplayString(display));
    if (!own_) return;
    XSelectInput(own_, window, ExposureMask);
    XSync(own_, False);
  }
  bool ok() const { return own_ != nullptr; }
  int fd() const { return ConnectionNumber(own_); }
  // takes the events come so far; true when they held an exposure
  bool hear() {
    bool any = false;
    while (XPending(own_)) {
      XEvent event;
      XNextEvent(own_, &event);
      any = any || event.type == Expose;
    }
    exposed_ = exposed_ || any;
    return any;
  }
  // whether the window was exposed since the last call
  bool takeExposed() {
    hear();
    const bool was = exposed_;
    exposed_ = false;
    return was;
  }

 private:
  Display* own_ = nullptr;
  bool exposed_ = false;
};

// a copy the window's buffer cannot hold (the window shrank after the GL looked at its
// size, before the copy) fails on the server; the resize's own frame draws it whole. any
// other error goes to the handler there was
XErrorHandler previousHandler = nullptr;
int shmOpcode = -1;
bool copyFailed = false;
int ignoreFailedCopy(Display* display, XErrorEvent* e) {
  constexpr int kShmPutImage = 3;
  if ((e->request_code == shmOpcode && e->minor_code == kShmPutImage) ||
      e->request_code == X_PutImage) {
    copyFailed = true;
    return 0;
  }
  return previousHandler ? previousHandler(display, e) : 0;
}

struct Copier {
  PFNGLXCOPYSUBBUFFERMESAPROC copy = nullptr;
  ExposureWatch* watch = nullptr;
};

Copier makeCopier() {
  Copier c;
  Display* display = glXGetCurrentDisplay();
  if (!display) return c;
  if (!hasExtension(glXQueryExtensionsString(display, DefaultScreen(display)),
                    "GLX_MESA_copy_sub_buffer"))
    return c;
  c.copy = reinterpret_cast<PFNGLXCOPYSUBBUFFERMESAPROC>(
      glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
  if (!c.copy) return c;
  // the process's one window lives until the process ends, and so does the connection
  c.watch = new ExposureWatch(display, glXGetCurrentDrawable());
  if (!c.watch->ok()) {
    c.copy = nullptr;  // no way to hear exposures: swap, drawing all
    return c;
  }
  int event = 0, error = 0;
  if (!XQueryExtension(display, "MIT-SHM", &shmOpcode, &event, &error)) shmOpcode = -1;
  previousHandler = XSetErrorHandler(ignoreFailedCopy);
  return c;
}

Copier& copier() {
  static Copier c = makeCopier();
  return c;
}
}  // namespace

int exposureConnection() {
  const Copier& c = copier();
  return c.copy ? c.watch->fd() : -1;
}

bool exposurePending() {
  const Copier& c = copier();
  return c.copy && c.watch->hear();
}

void followWindowSize(bool backHoldsLastFrame) {
  if (!copier().copy) return;
  if (!backHoldsLastFrame) glClear(GL_COLOR_BUFFER_BIT);
  glutSwapBuffers();
}

bool presentFrame(int width, int height, PixelRect changed) {
  const Copier& copier = ::copier();
  if (!copier.copy || width <= 0 || height <= 0) {
    glutSwapBuffers();
    return false;
  }
  PixelRect r = clipTo(changed, width, height);
  // uncovered, or the last copy failed: all of it
  if (copier.watch->takeExposed() || copyFailed) r = {0, 0, width, height};
  copyFailed = false;
  if (!r.empty())
    copier.copy(glXGetCurrentDisplay(), glXGetCurrentDrawable(), r.x0, r.y0, r.x1 - r.x0,
                r.y1 - r.y0);
  glFlush();
  return true;
}
