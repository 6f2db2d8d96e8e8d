// the muscle as a table of points: head,head_name,layer,fibre,point,x,y,z
#include <string>
#include <string_view>

#include "files/csv_field.h"
#include "files/export_formats.h"

void writeCsv(const DigitizerApplication& muscle, PointSpace space, TextOutput& out) {
  out.text("head,head_name,layer,fibre,point,x,y,z\n");
  const auto& names = muscle.headNames();
  std::string prefix;
  TextOutput prefixOut([&prefix](std::string_view block) {
    prefix.append(block);
    return true;
  });
  forEachFibre(muscle, [&](unsigned h, unsigned l, unsigned f, const ReferencePoints& frame,
                           const Fibre& fibre) {
    // the first four fields are the same for every point of the fibre
    prefix.clear();
    prefixOut.integer(long(h) + 1);
    prefixOut.put(',');
    writeCsvField(prefixOut, h < names.size() ? names[h] : std::string_view());
    prefixOut.put(',');
    prefixOut.integer(long(l) + 1);
    prefixOut.put(',');
    prefixOut.integer(long(f) + 1);
    prefixOut.put(',');
    prefixOut.finish();
    for (std::size_t k = 0; k < fibre.size(); ++k) {
      const Point3 p = pointInSpace(space, frame, fibre[k]);
      out.text(prefix);
      out.integer(long(k) + 1);
      out.put(',');
      out.point(p.x, p.y, p.z, ',');
    }
  });
}
