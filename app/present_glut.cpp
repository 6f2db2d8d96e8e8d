#include "app/present_glut.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <GL/glxext.h>
#include <X11/Xlib.h>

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
  // whether the window was exposed since the last call
  bool exposed() {
    bool any = false;
    while (XPending(own_)) {
      XEvent event;
      XNextEvent(own_, &event);
      any = any || event.type == Expose;
    }
    return any;
  }

 private:
  Display* own_ = nullptr;
};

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
  if (!c.watch->ok()) c.copy = nullptr;  // no way to hear exposures: swap, drawing all
  return c;
}
}  // namespace

bool presentFrame(int width, int height, PixelRect changed) {
  static Copier copier = makeCopier();
  if (!copier.copy || width <= 0 || height <= 0) {
    glutSwapBuffers();
    return false;
  }
  PixelRect r = clipTo(changed, width, height);
  if (copier.watch->exposed()) r = {0, 0, width, height};
  if (!r.empty())
    copier.copy(glXGetCurrentDisplay(), glXGetCurrentDrawable(), r.x0, r.y0, r.x1 - r.x0,
                r.y1 - r.y0);
  glFlush();
  return true;
}
