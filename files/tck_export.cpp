// the muscle as a track file of the tractography tools (.tck): a text header ending in
// "END", then every fibre of two points or more as float32 x y z triplets in millimetres,
// each fibre closed by a NaN triplet and the file by an infinite one.
#include <cmath>
#include <limits>
#include <string>

#include "files/binary_fields.h"
#include "files/export_formats.h"

namespace {
void putTriplet(TextOutput& out, float x, float y, float z) {
  putFloat32(out, x);
  putFloat32(out, y);
  putFloat32(out, z);
}

// the header's text with the data's offset in its "file" line; the offset counts the
// header itself, so it is found by trying until the digits stop changing
std::string tckHeader(long count, PointSpace space) {
  std::string head = "mrtrix tracks\ndatatype: Float32LE\ncount: " + std::to_string(count) +
                     "\ntotal_count: " + std::to_string(count) +
                     "\nspace: " + (space == PointSpace::arm ? "arm" : "stored") + "\nfile: . ";
  std::size_t offset = head.size() + 5;
  for (;;) {
    const std::string text = head + std::to_string(offset) + "\nEND\n";
    if (text.size() == offset) return text;
    offset = text.size();
  }
}
}  // namespace

void writeTck(const Muscle& muscle, PointSpace space, TextOutput& out) {
  long count = 0;
  forEachStreamline(
      muscle, [&](unsigned, unsigned, unsigned, const ReferencePoints&, const Fibre&) { ++count; });
  out.text(tckHeader(count, space));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  forEachStreamline(
      muscle, [&](unsigned, unsigned, unsigned, const ReferencePoints& frame, const Fibre& fibre) {
        for (const Point3& stored : fibre) {
          const Point3 p = pointInSpace(space, frame, stored);
          putTriplet(out, float(p.x), float(p.y), float(p.z));
        }
        putTriplet(out, nan, nan, nan);
      });
  putTriplet(out, inf, inf, inf);
}
