#pragma once
// what a fibre's shape tells: its length along the traced path, its chord, how straight and
// how curved it is and, given a line of action, its pennation angle. millimetres, degrees.
#include <cstddef>

#include "model/muscle/muscle.h"

// the sum of the segment lengths (0 for fewer than two points)
double fibreLength(const Fibre& fibre);

struct LineOfAction {
  Point3 from, to;  // two distinct points
};

struct FibreMeasures {
  std::size_t points = 0;
  double length = 0;          // path length, mm
  double chord = 0;           // first to last point, mm
  double straightness = 0;    // chord / length (1 for a straight fibre)
  double curvature = 0;       // total turning angle / length, degrees per mm
  double pennation = 0;       // angle between the chord and the line of action, 0..90 degrees
  bool measured = false;      // false below two points or with no length: figures unset
  bool hasPennation = false;  // false without a line or when the chord has no direction
};

// the fibre's figures; repeated points (zero-length segments) add no length and no turn
FibreMeasures measureFibre(const Fibre& fibre, const LineOfAction* line = nullptr);
