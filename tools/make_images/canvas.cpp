/*
 * paints smoothed shapes into a row-major RGBA buffer whose index is y * width + x. each shape is
 * a point test in pixel units. fill samples it on a 4 x 4 grid in every pixel and passes the
 * covered share to blendPixel, which lays the colour over what is already there. the shape
 * builders return lambdas holding copies of their parameters, and verticalGradient gives a paint
 * whose colour depends only on the row.
 */
#include "tools/make_images/canvas.h"

#include <algorithm>
#include <cmath>

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height) {}

void Canvas::blendPixel(int x, int y, Rgba c, double coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) return;
  Rgba& d = pixels_[static_cast<size_t>(y) * width_ + x];
  // straight (not premultiplied) alpha, source over destination
  const double sa = c.a / 255.0 * std::min(coverage, 1.0), da = d.a / 255.0;
  // output alpha of source over destination. a colour of alpha 255 at coverage 0.5 over a
  // transparent pixel gives sa 0.5, da 0, oa 0.5: the colour channels come out as the source's,
  // and the alpha is lround(127.5) = 128.
  const double oa = sa + da * (1 - sa);
  // both sides transparent: leaving the pixel as it is also avoids dividing by zero in mix.
  if (oa <= 0) return;
  auto mix = [&](uint8_t s, uint8_t t) {
    return static_cast<uint8_t>(std::lround((s * sa + t * da * (1 - sa)) / oa));
  };
  d = {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), static_cast<uint8_t>(std::lround(oa * 255))};
}

void Canvas::fill(const Shape& shape, const std::function<Rgba(int, int)>& paint) {
  constexpr int n = 4;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      int inside = 0;
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) inside += shape(x + (i + 0.5) / n, y + (j + 0.5) / n);
      if (inside) blendPixel(x, y, paint(x, y), inside / double(n * n));
    }
}

void Canvas::fill(const Shape& shape, Rgba colour) {
  fill(shape, [colour](int, int) { return colour; });
}

Shape rect(double l, double b, double r, double t) {
  return [=](double x, double y) { return x >= l && x < r && y >= b && y < t; };
}

Shape roundedRect(double l, double b, double r, double t, double radius, int corners) {
  return [=](double x, double y) {
    if (x < l || x >= r || y < b || y >= t) return false;
    const bool left = x<l + radius, right = x> r - radius;
    const bool low = y<b + radius, high = y> t - radius;
    double cx, cy;
    // a point is tested against a corner's circle only if it lies in both of that corner's radius
    // bands and the corner's bit is set; everywhere else inside the box counts as inside.
    if (low && left && (corners & 1)) {
      cx = l + radius, cy = b + radius;
    } else if (low && right && (corners & 2)) {
      cx = r - radius, cy = b + radius;
    } else if (high && right && (corners & 4)) {
      cx = r - radius, cy = t - radius;
    } else if (high && left && (corners & 8)) {
      cx = l + radius, cy = t - radius;
    } else {
      return true;
    }
    return std::hypot(x - cx, y - cy) <= radius;
  };
}

Shape disc(double cx, double cy, double radius) {
  return [=](double x, double y) { return std::hypot(x - cx, y - cy) <= radius; };
}

Shape segment(double x0, double y0, double x1, double y1, double width) {
  return [=](double x, double y) {
    const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    // s is where the point projects on the line, as a share of its length. clamping it to 0..1
    // measures points past either end from that end, which gives the round caps. a zero-length
    // segment is a disc.
    double s = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0;
    s = std::clamp(s, 0.0, 1.0);
    return std::hypot(x - (x0 + s * dx), y - (y0 + s * dy)) <= width / 2;
  };
}

std::function<Rgba(int, int)> verticalGradient(Rgba lo, Rgba hi, int bottom, int top) {
  return [=](int, int y) {
    // with bottom 1 and top 11, row 1 gets s 0 and row 10 gets s 1. if top - 1 is not above
    // bottom, every row has the bottom colour.
    const double s =
        top - 1 > bottom ? std::clamp(double(y - bottom) / (top - 1 - bottom), 0.0, 1.0) : 0.0;
    auto mix = [s](uint8_t a, uint8_t b) {
      return static_cast<uint8_t>(std::lround(a + (b - a) * s));
    };
    return Rgba{mix(lo.r, hi.r), mix(lo.g, hi.g), mix(lo.b, hi.b), mix(lo.a, hi.a)};
  };
}

Rgba hex(uint32_t rgb, uint8_t alpha) {
  // each cast keeps the low eight bits, so 0x123456 gives r 0x12, g 0x34, b 0x56.
  return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
          static_cast<uint8_t>(rgb), alpha};
}
