// the muscle as a track file of the tractography viewers (.trk, version 2): a 1000-byte
// header, then every fibre of two points or more as its point count, its points (float32,
// millimetres) and four properties: head, layer, fibre (from 1) and length_mm.
//
// the format keeps points in a volume's voxel-millimetre axes, from its corner, and maps
// voxel centres to world millimetres with the header's vox_to_ras matrix. the volume here is
// 1 mm voxels around the fibres' bounding box, its corner at `low`; a point p is written as
// p - low and the matrix takes voxel centre i to low + i + 0.5, so a reader that honours the
// header gives back p, in the space --space names.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "files/binary_fields.h"
#include "files/export_formats.h"
#include "model/fibre_measures.h"

namespace {
const char* const kProperties[] = {"head", "layer", "fibre", "length_mm"};
constexpr std::size_t kNameWidth = 20;
constexpr double kLargestDimension = 32000;  // voxels along an axis (a signed 16-bit count)

struct Volume {
  double low[3] = {0, 0, 0};  // the corner, mm
  double voxel = 1;           // mm
  std::int16_t dim[3] = {1, 1, 1};
};

Volume volumeAround(const Muscle& muscle, PointSpace space) {
  double lo[3], hi[3];
  std::fill(lo, lo + 3, std::numeric_limits<double>::infinity());
  std::fill(hi, hi + 3, -std::numeric_limits<double>::infinity());
  forEachStreamline(
      muscle, [&](unsigned, unsigned, unsigned, const ReferencePoints& frame, const Fibre& fibre) {
        for (const Point3& stored : fibre) {
          const Point3 p = pointInSpace(space, frame, stored);
          const double c[3] = {p.x, p.y, p.z};
          for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], c[a]);
            hi[a] = std::max(hi[a], c[a]);
          }
        }
      });
  Volume v;
  if (!(lo[0] <= hi[0])) return v;  // no streamline: a one-voxel volume at the origin
  double extent = 0;
  for (int a = 0; a < 3; ++a) extent = std::max(extent, hi[a] - lo[a]);
  // a muscle tens of metres long would overflow the voxel counts: larger voxels then
  v.voxel = std::max(1.0, std::ceil((extent + 2) / kLargestDimension));
  for (int a = 0; a < 3; ++a) {
    v.low[a] = std::floor(lo[a] / v.voxel) * v.voxel;
    v.dim[a] = std::int16_t(std::floor((hi[a] - v.low[a]) / v.voxel) + 1);
  }
  return v;
}

void writeHeader(TextOutput& out, const Volume& v, std::int32_t count) {
  putFixedText(out, "TRACK", 6);
  for (std::int16_t d : v.dim) putInt16(out, d);
  for (int a = 0; a < 3; ++a) putFloat32(out, float(v.voxel));
  putZeros(out, 3 * 4);  // origin: not used by the readers
  putInt16(out, 0);      // no per-point scalars
  putZeros(out, 10 * kNameWidth);
  // no streamline, no properties: readers cannot shape a table of none
  const std::size_t properties = count > 0 ? std::size(kProperties) : 0;
  putInt16(out, std::int16_t(properties));
  for (std::size_t i = 0; i < 10; ++i)
    putFixedText(out, i < properties ? kProperties[i] : "", kNameWidth);
  // vox_to_ras, row by row: voxel centre i -> low + (i + 0.5) * voxel
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      double m = r == c ? (r < 3 ? v.voxel : 1) : 0;
      if (c == 3 && r < 3) m = v.low[r] + 0.5 * v.voxel;
      putFloat32(out, float(m));
    }
  putZeros(out, 444);           // reserved
  putFixedText(out, "RAS", 4);  // voxel order: the axes as they are
  putZeros(out, 4);             // pad
  for (float f : {1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) putFloat32(out, f);  // image orientation
  putZeros(out, 2 + 6);                                               // pad, inversions and swaps
  putInt32(out, count);
  putInt32(out, 2);     // version
  putInt32(out, 1000);  // header size
}
}  // namespace

void writeTrk(const Muscle& muscle, PointSpace space, TextOutput& out) {
  const Volume v = volumeAround(muscle, space);
  std::int32_t count = 0;
  forEachStreamline(
      muscle, [&](unsigned, unsigned, unsigned, const ReferencePoints&, const Fibre&) { ++count; });
  writeHeader(out, v, count);
  forEachStreamline(muscle, [&](unsigned h, unsigned l, unsigned f, const ReferencePoints& frame,
                                const Fibre& fibre) {
    putInt32(out, std::int32_t(fibre.size()));
    for (const Point3& stored : fibre) {
      const Point3 p = pointInSpace(space, frame, stored);
      putFloat32(out, float(p.x - v.low[0]));
      putFloat32(out, float(p.y - v.low[1]));
      putFloat32(out, float(p.z - v.low[2]));
    }
    putFloat32(out, float(h + 1));
    putFloat32(out, float(l + 1));
    putFloat32(out, float(f + 1));
    putFloat32(out, float(fibreLength(fibre)));
  });
}
