#pragma once
// what the scene draws while the view moves (a drag turns, pans or zooms it): a large
// muscle thinned so a frame keeps up with the pointer. the current layer, the current
// fibre among it, stays whole, since that is where the operator works; every other fibre
// keeps its two ends and every k-th point between, so each still shows as its shape. a
// muscle within the budget is drawn as it is, so nothing visible changes at that size.
#include <cstddef>
#include <vector>

#include "render/scene.h"

// the fibre points a moving frame may draw: about what the software renderer draws in
// 30 ms on a small machine (some 25 ms for 100 k points with their segments)
constexpr std::size_t kDragPointBudget = 120000;

struct DragDetail {
  std::vector<FibreRun> runs;  // in drawing order; thinned ones point into kept
  std::vector<Point3> kept;    // the points of the thinned fibres
  std::size_t step = 1;        // every how many points a thinned fibre keeps (1: none thinned)
};

// the fibres to draw while the view moves, from the visible ones (visibleFibres):
// all of them when they hold no more than budget points in all
DragDetail dragDetail(const std::vector<FibreRun>& visible, std::size_t budget = kDragPointBudget);
