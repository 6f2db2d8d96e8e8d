#pragma once
// an RGBA picture with y counted up from the bottom row, as the overlay places things.
// shapes are painted with 4 x 4 samples per pixel, so their edges are smooth.
#include <cstdint>
#include <functional>
#include <vector>

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

// a point test in pixel units: pixel (x, y) covers [x, x + 1) x [y, y + 1)
using Shape = std::function<bool(double x, double y)>;

class Canvas {
 public:
  Canvas(int width, int height);  // fully transparent
  int width() const { return width_; }
  int height() const { return height_; }
  Rgba at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

  // colour over every pixel by the share of it inside the shape; paint may vary per pixel
  void fill(const Shape& shape, const std::function<Rgba(int x, int y)>& paint);
  void fill(const Shape& shape, Rgba colour);
  // one pixel blended over, outside the picture ignored
  void blendPixel(int x, int y, Rgba colour, double coverage = 1.0);

 private:
  int width_, height_;
  std::vector<Rgba> pixels_;
};

// rounded rectangle (left, bottom, right, top) in pixel edges; corners is a mask of the
// rounded ones: 1 bottom-left, 2 bottom-right, 4 top-right, 8 top-left
Shape roundedRect(double left, double bottom, double right, double top, double radius,
                  int corners = 15);
Shape rect(double left, double bottom, double right, double top);
Shape disc(double cx, double cy, double radius);
// a stroke of the given width from (x0, y0) to (x1, y1) with round ends
Shape segment(double x0, double y0, double x1, double y1, double width);

// top colour at row top - 1, bottom colour at row bottom, straight in between
std::function<Rgba(int x, int y)> verticalGradient(Rgba bottomColour, Rgba topColour, int bottom,
                                                   int top);
Rgba hex(uint32_t rgb, uint8_t alpha = 255);
