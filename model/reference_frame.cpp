#include "model/reference_frame.h"

#include <cmath>

namespace {
struct Axes {
  Point3 u, w, d;
};

// false when the points do not span a frame
bool frameAxes(const ReferencePoints& r, double tolerance, Axes& out) {
  const Point3 a = r[0], o = r[1], c = r[2];
  Point3 u = a - o;
  const double lu = length(u);
  if (!(lu > tolerance)) return false;
  u = u * (1.0 / lu);
  Point3 d = c - o;
  d = d - u * dot(d, u);  // only the part of C − O perpendicular to u counts
  const double ld = length(d);
  if (!(ld > tolerance)) return false;
  d = d * (1.0 / ld);
  out = {u, cross(d, u), d};  // w = −(u × d) = d × u, so u × w = d
  return true;
}
}  // namespace

bool isDegenerateFrame(const ReferencePoints& r, double tolerance) {
  Axes axes;
  return !frameAxes(r, tolerance, axes);
}

Point3 expressInFrame(const ReferencePoints& r, Point3 p) {
  Axes f;
  if (!frameAxes(r, kFrameTolerance, f)) return p;
  const Point3 q = p - r[1];
  return {dot(q, f.u), dot(q, f.w), dot(q, f.d)};
}

Point3 frameToModel(const ReferencePoints& r, Point3 q) {
  Axes f;
  if (!frameAxes(r, kFrameTolerance, f)) return q;
  return r[1] + f.u * q.x + f.w * q.y + f.d * q.z;
}

FrameRelation frameRelation(const ReferencePoints& a, const ReferencePoints& b) {
  // a degenerate frame is the identity, whatever its points
  const bool flatA = isDegenerateFrame(a), flatB = isDegenerateFrame(b);
  if (flatA || flatB) return flatA && flatB ? FrameRelation::same : FrameRelation::other;
  bool samePlace = true, sameSides = true;
  for (int i = 0; i < 3; ++i) {
    samePlace = samePlace && length(a[size_t(i)] - b[size_t(i)]) <= kSameLandmarks;
    const double sideA = length(a[size_t(i)] - a[size_t((i + 1) % 3)]);
    const double sideB = length(b[size_t(i)] - b[size_t((i + 1) % 3)]);
    sameSides = sameSides && std::fabs(sideA - sideB) <= kSameLandmarks;
  }
  if (samePlace) return FrameRelation::same;
  return sameSides ? FrameRelation::moved : FrameRelation::other;
}
