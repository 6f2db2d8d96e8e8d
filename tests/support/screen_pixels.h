#pragma once
// the pixels of a window on an X display, read back through XGetImage, and where a
// model point lands in the window for a given camera.
#include <functional>
#include <string>
#include <vector>

#include "render/camera.h"

struct Pixel {
  int r = 0, g = 0, b = 0;
};
inline bool operator==(Pixel a, Pixel b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

class WindowPixels {
 public:
  WindowPixels() = default;
  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return pixels_.empty(); }
  // x from the left, y from the top; outside the window reads as (-1, -1, -1)
  Pixel at(int x, int y) const;
  // true when some pixel within radius of (x, y) satisfies the test
  bool anyNear(int x, int y, int radius, const std::function<bool(Pixel)>& test) const;
  // pixels in the box [x0, x1) x [y0, y1) that satisfy the test
  int count(int x0, int y0, int x1, int y1, const std::function<bool(Pixel)>& test) const;

  static WindowPixels grab(const std::string& display, const std::string& windowId);

 private:
  int width_ = 0, height_ = 0;
  std::vector<Pixel> pixels_;
};

// grabs until the test holds or 30 seconds pass; the last grab either way
WindowPixels waitForPixels(const std::string& display, const std::string& windowId,
                           const std::function<bool(const WindowPixels&)>& test);

// the window once it has drawn nothing for quietMs (longer than its animations' frame
// interval): an animation such as the capture ring is over; gives up after 30 seconds
WindowPixels waitForStill(const std::string& display, const std::string& windowId, int quietMs);

// a pixel written from a float colour, with either rounding a driver may use
inline bool colourIs(Pixel p, double r, double g, double b) {
  const auto near = [](int value, double c) {
    const double v = c * 255;
    return value == int(v) || value == int(v + 0.999999);
  };
  return near(p.r, r) && near(p.g, g) && near(p.b, b);
}

// the window pixel (x from the left, y from the top) where p lands
struct WindowPoint {
  int x, y;
};
WindowPoint projectToWindow(const Camera& camera, Point3 p, int width, int height);

// the overlay's dark text (grey 0.2) in three places of a 640 x 480 window: the centred
// panel's title ("Text Entry", "Reference Frame Entry"), its prompt line, and the layer
// counter at the top left. tests wait on them to know the window took their keys.
int panelTitleTextPixels(const WindowPixels& p);
int panelPromptTextPixels(const WindowPixels& p);
int layerCounterTextPixels(const WindowPixels& p);
