#pragma once
// a GLUT window of the tests' own on a private Xvfb: double-buffered with depth and
// stencil as the digitiser's, its viewport the whole window, the clear colour its grey.
// header only: the GL tests link GLUT, the other tests do not.
#include <GL/freeglut.h>

#include <cstdlib>
#include <vector>

#include "tests/support/gui_session.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

class GlWindow {
 public:
  GlWindow(int width, int height) : width_(width), height_(height) {
#ifdef __SANITIZE_ADDRESS__
    // the GL driver keeps what it allocates until the process ends; ours is checked by
    // the tests that run without a window
    __lsan_disable();
#endif
    if (x_.display().empty()) return;
    setenv("DISPLAY", x_.display().c_str(), 1);
    int argc = 1;
    char name[] = "gl_test";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
    glutInitWindowSize(width, height);
    window_ = glutCreateWindow("gl test");
    glViewport(0, 0, width, height);
    glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
    glEnable(GL_DEPTH_TEST);
  }
  // the window goes before its server does
  ~GlWindow() {
    if (window_ > 0) glutDestroyWindow(window_);
    if (!x_.display().empty()) glutExit();
#ifdef __SANITIZE_ADDRESS__
    __lsan_enable();
#endif
  }
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;
  bool ok() const { return window_ > 0; }
  bool hasStencil() const {
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    return bits > 0;
  }
  // the back buffer's pixels, RGBA, rows from the bottom
  std::vector<unsigned char> pixels() const {
    std::vector<unsigned char> p(std::size_t(width_) * std::size_t(height_) * 4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
  }
  // how many pixels differ in colour
  static int differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int n = 0;
    for (std::size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 4)
      if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++n;
    return n;
  }

 private:
  XvfbServer x_;
  int width_, height_;
  int window_ = 0;
};
