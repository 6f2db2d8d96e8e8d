#pragma once
// the muscle hierarchy: a head holds layers, a layer holds fibres, a fibre holds points.
#include <array>
#include <vector>

#include "model/point3.h"

using Fibre = std::vector<Point3>;
using Layer = std::vector<Fibre>;
using Head = std::vector<Layer>;

// the three reference points of one layer: indices 0, 1, 2 (shown as 1, 2, 3)
using ReferencePoints = std::array<Point3, 3>;
