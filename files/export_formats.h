#pragma once
// the muscle in the formats other tools open: CSV (one row per point), Wavefront OBJ
// (one object of line segments per fibre) and VTK XML poly data (one poly line per fibre
// with its head, layer, fibre and length). indices count from 1 as the operator does;
// empty fibres are left out of every format.
#include <optional>
#include <string>

#include "files/text_output.h"
#include "model/digitizer_application.h"
#include "model/point_space.h"

// calls visit(head, layer, fibre, frame, points) for every fibre that holds a point, in
// file order; indices from 0
template <typename Visit>
void forEachFibre(const DigitizerApplication& muscle, Visit&& visit) {
  const auto& heads = muscle.heads();
  const auto& frames = muscle.referencePoints();
  for (unsigned h = 0; h < heads.size(); ++h)
    for (unsigned l = 0; l < heads[h].size(); ++l)
      for (unsigned f = 0; f < heads[h][l].size(); ++f)
        if (!heads[h][l][f].empty()) visit(h, l, f, frames[h][l], heads[h][l][f]);
}

enum class ExportFormat { csv, obj, vtp };

// the format a file name's extension names (".csv", ".obj", ".vtp", any case)
std::optional<ExportFormat> formatFromExtension(const std::string& path);
// the format of a name given on its own ("csv", "obj", "vtp", any case)
std::optional<ExportFormat> formatFromName(const std::string& name);

void writeCsv(const DigitizerApplication& muscle, PointSpace space, TextOutput& out);
void writeObj(const DigitizerApplication& muscle, PointSpace space, TextOutput& out);
void writeVtp(const DigitizerApplication& muscle, PointSpace space, TextOutput& out);

inline void writeExport(ExportFormat format, const DigitizerApplication& muscle, PointSpace space,
                        TextOutput& out) {
  switch (format) {
    case ExportFormat::csv: return writeCsv(muscle, space, out);
    case ExportFormat::obj: return writeObj(muscle, space, out);
    case ExportFormat::vtp: return writeVtp(muscle, space, out);
  }
}
