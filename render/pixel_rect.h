#pragma once
// a rectangle of window pixels, [x0, x1) x [y0, y1), y up from the bottom edge
#include <algorithm>
#include <vector>

struct PixelRect {
  int x0, y0, x1, y1;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};

inline PixelRect unite(PixelRect a, PixelRect b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

inline bool overlaps(PixelRect a, PixelRect b) {
  return !a.empty() && !b.empty() && a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// whether every pixel of inner is one of outer's (an empty inner is in anything)
inline bool contains(PixelRect outer, PixelRect inner) {
  return inner.empty() || (outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 &&
                           inner.y1 <= outer.y1);
}

// within a width x height window (empty when nothing of it is)
inline PixelRect clipTo(PixelRect r, int width, int height) {
  r = {std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, width), std::min(r.y1, height)};
  return r.empty() ? PixelRect{0, 0, 0, 0} : r;
}

// adds r to a list of rectangles, merging it with those it overlaps (and those with the
// merged one), so no pixel is drawn twice by a list it went into
inline void addRect(std::vector<PixelRect>& rects, PixelRect r) {
  if (r.empty()) return;
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < rects.size(); ++i)
      if (overlaps(rects[i], r)) {
        r = unite(r, rects[i]);
        rects.erase(rects.begin() + std::ptrdiff_t(i));
        merged = true;
        break;
      }
  }
  rects.push_back(r);
}
