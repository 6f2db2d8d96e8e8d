// the muscle as Wavefront OBJ: one object per fibre, a vertex per point and one two-vertex
// line per segment (importers keep only those whole); a fibre of one point is a point.
#include <string>

#include "files/export_formats.h"

namespace {
// object names end at the line and are split at blanks by some readers: blanks and control
// characters become '_'
std::string objectName(const Muscle& muscle, unsigned h, unsigned l, unsigned f) {
  std::string head = muscle.heads[h].name;
  if (head.empty()) head = "head" + std::to_string(h + 1);
  for (char& c : head)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) c = '_';
  return head + "-layer" + std::to_string(l + 1) + "-fibre" + std::to_string(f + 1);
}

// a comment stays on its one line
std::string oneLine(std::string s) {
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}
}  // namespace

void writeObj(const Muscle& muscle, PointSpace space, TextOutput& out) {
  out.text("# muscle: " + oneLine(muscle.name) + "\n");
  out.text(space == PointSpace::arm ? "# coordinates: mm, arm axes\n"
                                    : "# coordinates: mm, as stored (each layer in its frame)\n");
  long next = 1;  // OBJ counts vertices from 1 across the whole file
  forEachFibre(muscle, [&](unsigned h, unsigned l, unsigned f, const ReferencePoints& frame,
                           const Fibre& fibre) {
    out.text("o " + objectName(muscle, h, l, f) + "\n");
    for (const Point3& stored : fibre) {
      const Point3 p = pointInSpace(space, frame, stored);
      out.text("v ");
      out.point(p.x, p.y, p.z, ' ');
    }
    if (fibre.size() == 1) {
      out.text("p ");
      out.integer(next);
      out.put('\n');
    }
    for (std::size_t k = 1; k < fibre.size(); ++k) {
      out.text("l ");
      out.integer(next + long(k) - 1);
      out.put(' ');
      out.integer(next + long(k));
      out.put('\n');
    }
    next += long(fibre.size());
  });
}
