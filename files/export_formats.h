#pragma once
// the muscle in the formats other tools open: CSV (one row per point), Wavefront OBJ
// (one object of line segments per fibre), VTK XML poly data (one poly line per fibre
// with its head, layer, fibre and length) and the two streamline formats of the
// tractography tools (.tck, and .trk with the same numbers per streamline). indices count
// from 1 as the operator does; empty fibres are left out of every format, and fibres of
// one point out of the streamline formats.
#include <optional>
#include <string>

#include "files/text_output.h"
#include "model/muscle/muscle.h"
#include "model/point_space.h"

// calls visit(head, layer, fibre, frame, points) for every fibre that holds a point, in
// file order; indices from 0
template <typename Visit>
void forEachFibre(const Muscle& muscle, Visit&& visit) {
  for (unsigned h = 0; h < muscle.heads.size(); ++h) {
    const Head& head = muscle.heads[h];
    for (unsigned l = 0; l < head.layers.size(); ++l) {
      const Layer& layer = head.layers[l];
      for (unsigned f = 0; f < layer.fibres.size(); ++f)
        if (!layer.fibres[f].empty()) visit(h, l, f, layer.frame, layer.fibres[f]);
    }
  }
}

// the same for every fibre of two points or more: the streamline formats' fibres
template <typename Visit>
void forEachStreamline(const Muscle& muscle, Visit&& visit) {
  forEachFibre(muscle, [&](unsigned h, unsigned l, unsigned f, const ReferencePoints& frame,
                           const Fibre& fibre) {
    if (fibre.size() >= 2) visit(h, l, f, frame, fibre);
  });
}

enum class ExportFormat { csv, obj, vtp, tck, trk };

// the format a file name's extension names (".csv", ".obj", ".vtp", ".tck", ".trk", any case)
std::optional<ExportFormat> formatFromExtension(const std::string& path);
// the format of a name given on its own ("csv", "obj", "vtp", "tck", "trk", any case)
std::optional<ExportFormat> formatFromName(const std::string& name);

void writeCsv(const Muscle& muscle, PointSpace space, TextOutput& out);
void writeObj(const Muscle& muscle, PointSpace space, TextOutput& out);
void writeVtp(const Muscle& muscle, PointSpace space, TextOutput& out);
void writeTck(const Muscle& muscle, PointSpace space, TextOutput& out);
void writeTrk(const Muscle& muscle, PointSpace space, TextOutput& out);

inline void writeExport(ExportFormat format, const Muscle& muscle, PointSpace space,
                        TextOutput& out) {
  switch (format) {
    case ExportFormat::csv: return writeCsv(muscle, space, out);
    case ExportFormat::obj: return writeObj(muscle, space, out);
    case ExportFormat::vtp: return writeVtp(muscle, space, out);
    case ExportFormat::tck: return writeTck(muscle, space, out);
    case ExportFormat::trk: return writeTrk(muscle, space, out);
  }
}
