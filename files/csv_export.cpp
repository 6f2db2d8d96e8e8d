// the muscle as a table of points: head,head_name,layer,fibre,point,x,y,z
#include <string>
#include <string_view>

#include "files/csv_row.h"
#include "files/export_formats.h"

// Writes one header row, then one row for every digitised point, numbering head, layer, fibre and
// point from 1 rather than 0.
void writeCsv(const Muscle& muscle, PointSpace space, TextOutput& out) {
  writeCsvRow(out, {"head", "head_name", "layer", "fibre", "point", "x", "y", "z"});
  forEachFibre(muscle, [&](unsigned h, unsigned l, unsigned f, const ReferencePoints& frame,
                           const Fibre& fibre) {
    const std::string_view name = muscle.heads[h].name;
    for (std::size_t k = 0; k < fibre.size(); ++k) {
      // The point is taken into the requested space through the frame forEachFibre passes with
      // this fibre, so each fibre's own framing is applied.
      const Point3 p = pointInSpace(space, frame, fibre[k]);
      CsvRowWriter(out)
          .integer(long(h) + 1)
          .text(name)
          .integer(long(l) + 1)
          .integer(long(f) + 1)
          .integer(long(k) + 1)
          .real(p.x)
          .real(p.y)
          .real(p.z)
          .end();
    }
  });
}
