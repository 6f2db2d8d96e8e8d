#pragma once
// the streamline formats (.tck, .trk) hold coordinates as 32-bit floats. beyond 2^23 mm
// (about 8.4 km) a float no longer keeps a point to the millimetre, and far beyond it the
// readers' voxel boxes overflow; a muscle with such a coordinate is refused, not written.
#include <string>

#include "files/export_formats.h"

constexpr double kSinglePrecisionLimitMm = 8388608.0;  // 2^23

inline bool isSinglePrecision(ExportFormat f) {
  return f == ExportFormat::tck || f == ExportFormat::trk;
}

// the first coordinate such a format would write that lies beyond the limit (or is not
// finite), in words: "head 1, layer 2, fibre 3, point 4: x = 1e+35 mm"; "" when none
std::string firstCoordinateBeyondSingle(const Muscle& muscle, PointSpace space);
