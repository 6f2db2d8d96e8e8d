// the muscle as a table of points: head,head_name,layer,fibre,point,x,y,z
#include <string_view>

#include "files/csv_field.h"
#include "files/export_formats.h"

void writeCsv(const DigitizerApplication& muscle, PointSpace space, TextOutput& out) {
  out.text("head,head_name,layer,fibre,point,x,y,z\n");
  const auto& names = muscle.headNames();
  forEachFibre(muscle, [&](unsigned h, unsigned l, unsigned f, const ReferencePoints& frame,
                           const Fibre& fibre) {
    const std::string_view name = h < names.size() ? names[h] : std::string_view();
    for (std::size_t k = 0; k < fibre.size(); ++k) {
      const Point3 p = pointInSpace(space, frame, fibre[k]);
      out.integer(long(h) + 1);
      out.put(',');
      writeCsvField(out, name);
      out.put(',');
      out.integer(long(l) + 1);
      out.put(',');
      out.integer(long(f) + 1);
      out.put(',');
      out.integer(long(k) + 1);
      out.put(',');
      out.real(p.x);
      out.put(',');
      out.real(p.y);
      out.put(',');
      out.real(p.z);
      out.put('\n');
    }
  });
}
