#pragma once
// what the scene draws while the view moves (a drag turns, pans or zooms it): a large
// muscle thinned so a frame keeps up with the pointer. a muscle small enough to draw in a
// frame's time is drawn as it is, so nothing visible changes at that size. above that:
// - the current fibre stays as it is, points and all, since that is where the operator
//   works;
// - the rest of the current layer stays whole: every fibre along its whole length, its
//   line within a fraction of a pixel of every point (points the line passes through
//   anyway are left out, which the software renderer would otherwise pay for);
// - every other fibre keeps its two ends and every k-th point between, so each still
//   shows as its shape.
// a thinned muscle is drawn as segments only, all in one go (a few thousand small draws
// and a wide point per vertex cost the software renderer more than the lines themselves);
// the current fibre alone keeps its points.
#include <cstddef>
#include <vector>

#include "render/camera.h"
#include "render/scene.h"

// measured on a two-core machine's software renderer at 640x480 (BENCHMARKS.md): a muscle
// drawn as it is, points and segments, takes about 33 ms a frame at 80 000 points. the
// budget of a thinned one is small because its other fibres cost their length, not their
// points: a million-point muscle's fibres drawn from end to end already take half a frame
constexpr std::size_t kDragWholeLimit = 80000;
constexpr std::size_t kDragPointBudget = 25000;
// how far, in pixels, the current layer's line may stray from its points while it moves,
// and how much nearer a zoom may bring it before it is simplified again: never past half
// a pixel
constexpr double kDragLayerPixels = 0.45;
constexpr double kDragLayerZoom = 1.1;

struct DragLimits {
  std::size_t whole = kDragWholeLimit;    // drawn as it is up to this many points
  std::size_t budget = kDragPointBudget;  // about the points a thinned muscle keeps
  double layerTolerance = 0;              // mm the current layer's line may stray (0: none)
};

struct DragDetail {
  std::vector<FibreRun> runs;  // in drawing order; thinned ones point into kept
  std::vector<Point3> kept;    // the points of the thinned fibres
  bool thinned = false;        // false: runs are the visible fibres as they are
  std::size_t step = 1;        // every how many points the other fibres keep
  // with fibres thinned: every run's points in single precision with its segment colour,
  // and its segments as pairs of indices into them (none between two fibres)
  std::vector<float> vertices, colours;
  std::vector<unsigned> segments;
};

// the fibres to draw while the view moves, from the visible ones (visibleFibres)
DragDetail dragDetail(const std::vector<FibreRun>& visible, const DragLimits& limits = {});

// a sphere holding every point of the current layer's fibres (radius 0: none)
struct LayerReach {
  Point3 centre{0, 0, 0};
  double radius = 0;
};
LayerReach layerReach(const std::vector<FibreRun>& visible);

// the tolerance, in millimetres, that keeps the current layer's line within
// kDragLayerPixels of its points in this view: that many pixels where the layer comes
// nearest the eye, on the line of sight (towards the window's corners a millimetre spans
// up to a third more pixels); 0 for an eye inside the layer's reach
double layerTolerance(const LayerReach& reach, const Camera& camera, int heightPixels);
