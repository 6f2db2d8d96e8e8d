#include "tools/stelvane/study_tables.h"

#include <cerrno>
#include <cstring>

#include "files/csv_field.h"
#include "files/file_io.h"
#include "tools/stelvane/command_line.h"
#include "tools/stelvane/output_file.h"

namespace {
const char* const kFigures[] = {"fbl_mm", "pa_proximal_deg", "pa_distal_deg", "pa_axis_deg",
                                "curvature_deg_per_mm"};

void addSpread(std::vector<std::string>& row, const Spread& s) {
  row.push_back(std::to_string(s.n));
  const bool any = s.n > 0;
  for (double v : {s.median, s.low, s.high, s.mean}) row.push_back(any ? fixed3(v) : "");
  row.push_back(s.n > 1 ? fixed3(s.sd) : "");
}

template <class Rows>
Table forMuscles(const Study& study, const MuscleStudy* only, std::vector<std::string> header,
                 Rows rows) {
  Table t{std::move(header)};
  for (const MuscleStudy& m : study.muscles)
    if (!only || only == &m) rows(m, t);
  return t;
}

bool writeTable(const Table& t, const std::string& path) {
  return writeOutput(path, [&](TextOutput& out) {
    for (const auto& row : t) {
      for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0) out.put(',');
        writeCsvField(out, row[i]);
      }
      out.put('\n');
    }
  });
}
}  // namespace

Table regionTable(const Study& study, const MuscleStudy* only) {
  std::vector<std::string> header{"file", "muscle", "region", "label", "fibres", "too_few"};
  for (const char* f : kFigures)
    for (const char* part : {"_n", "_median", "_min", "_max", "_mean", "_sd"})
      header.push_back(std::string(f) + part);
  return forMuscles(study, only, header, [&](const MuscleStudy& m, Table& t) {
    for (const Region& r : m.regions) {
      if (r.kind == RegionKind::third && !study.hasAxis) continue;
      std::vector<std::string> row{
          m.file.path,       m.file.model->muscleName(), regionKindName(r.kind),
          regionLabel(m, r), std::to_string(r.fibres),   r.tooFew ? "yes" : "no"};
      for (const Spread* s : {&r.length, &r.paProximal, &r.paDistal, &r.paAxis, &r.curvature})
        addSpread(row, *s);
      t.push_back(row);
    }
  });
}

Table volumeTable(const Study& study, const MuscleStudy* only) {
  return forMuscles(
      study, only,
      {"file", "muscle", "part", "fibres", "mass_g", "volume_mm3", "volume_from", "mean_fbl_mm",
       "mean_pa_deg", "pcsa_mm2", "pcsa_cos_mm2"},
      [&](const MuscleStudy& m, Table& t) {
        for (const PartVolume& v : m.volumes) {
          const Pcsa& p = v.pcsa;
          const bool volume = v.source != VolumeSource::none;
          t.push_back({m.file.path, m.file.model->muscleName(), volumeLabel(m, v),
                       std::to_string(v.fibres), v.massGrams > 0 ? fixed3(v.massGrams) : "",
                       volume ? fixed3(p.volume) : "", volumeSourceName(v.source),
                       p.valid ? fixed3(p.meanLength) : "",
                       p.valid && p.hasPennation ? fixed3(p.meanPennation) : "",
                       p.valid ? fixed3(p.area) : "",
                       p.valid && p.hasPennation ? fixed3(p.areaCosine) : ""});
        }
      });
}

Table surfaceTable(const Study& study, const MuscleStudy* only) {
  return forMuscles(
      study, only, {"file", "muscle", "head", "end", "from", "surface", "points", "rms_mm"},
      [&](const MuscleStudy& m, Table& t) {
        const auto& heads = m.architecture.heads;
        for (unsigned h = 0; h < heads.size(); ++h) {
          if (heads[h].isSurface) continue;
          for (int end = 0; end < 2; ++end) {
            const AttachmentSurface& s = end == 0 ? heads[h].proximal : heads[h].distal;
            t.push_back({m.file.path, m.file.model->muscleName(),
                         "head " + std::to_string(h + 1) + " (" + headLabel(*m.file.model, h) + ")",
                         end == 0 ? "proximal" : "distal",
                         end == 0 ? heads[h].proximalFrom : heads[h].distalFrom,
                         s.fitted ? surfaceKindName(s.degree) : "none", std::to_string(s.points),
                         s.fitted ? fixed3(s.rms) : ""});
          }
        }
      });
}

namespace {
bool writeFibres(const Study& study, const std::string& path) {
  return writeOutput(path, [&](TextOutput& out) {
    out.text(
        "file,muscle,head,head_name,layer,fibre,points,third,fbl_mm,polyline_length_mm,"
        "curvature_deg_per_mm,smoothing_degree,proximal_end,pa_proximal_deg,pa_distal_deg,"
        "pa_axis_deg\n");
    for (const MuscleStudy& m : study.muscles)
      for (const FibreArchitecture& f : m.architecture.fibres) {
        writeCsvField(out, m.file.path);
        out.put(',');
        writeCsvField(out, m.file.model->muscleName());
        out.put(',');
        out.integer(long(f.head) + 1);
        out.put(',');
        writeCsvField(out, m.file.model->headNames()[f.head]);
        out.put(',');
        out.integer(long(f.layer) + 1);
        out.put(',');
        out.integer(long(f.fibre) + 1);
        out.put(',');
        out.integer(long(f.polyline.points));
        out.put(',');
        if (f.third >= 0) out.text(f.third == 0 ? "proximal" : f.third == 1 ? "middle" : "distal");
        out.put(',');
        writeCsvNumber(out, f.length);
        out.put(',');
        writeCsvNumber(out, f.polyline.length);
        out.put(',');
        writeCsvNumber(out, f.curvature);
        out.put(',');
        if (f.smooth.smoothed) out.integer(f.smooth.degree);
        out.put(',');
        out.text(f.startIsProximal ? "first" : "last");
        out.put(',');
        if (f.hasPaProximal) writeCsvNumber(out, f.paProximal);
        out.put(',');
        if (f.hasPaDistal) writeCsvNumber(out, f.paDistal);
        out.put(',');
        if (f.polyline.hasPennation) writeCsvNumber(out, f.polyline.pennation);
        out.put('\n');
      }
  });
}
}  // namespace

bool writeStudyTables(const Study& study, const std::string& folder) {
  if (!folderCreate(folder.c_str())) {
    reportError(folder, std::strerror(errno));
    return false;
  }
  const std::string base = folder + "/";
  bool ok = writeFibres(study, base + "fibres.csv");
  ok = writeTable(regionTable(study, nullptr), base + "regions.csv") && ok;
  ok = writeTable(volumeTable(study, nullptr), base + "volumes.csv") && ok;
  ok = writeTable(surfaceTable(study, nullptr), base + "surfaces.csv") && ok;
  return ok;
}
