#pragma once
// a fibre's line with fewer points, straying no further than a tolerance from any point
// it leaves out (douglas-peucker): drawn at a tolerance under a pixel it looks the same,
// and costs the renderer fewer segments.
#include <cstddef>
#include <vector>

#include "model/muscle/point3.h"

// appends to out the points of points[0..count) that keep every left-out point within
// tolerance of the segment between its kept neighbours; the first and last always kept.
// a tolerance of zero or less keeps every point.
void simplifyFibre(const Point3* points, std::size_t count, double tolerance,
                   std::vector<Point3>& out);
