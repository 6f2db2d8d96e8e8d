/*
 * Builds the per-file output tables of a study and writes them into one folder. Each Table is a
 * list of columns plus rows of text cells; a statistic column spreads over six cells, whose
 * suffixes and order come from kSpreadParts and must match the order addSpread writes.
 * regionTable, volumeTable and surfaceTable each build their rows per muscle through forMuscles,
 * for every muscle or for one. writeStudyTables creates the folder, then writes the fibre rows,
 * those three tables, the specimen tables and the settings as JSON. It goes on after a failed file
 * and returns false if any write failed.
 */
#include "tools/stelvane/study_tables.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/csv_row.h"
#include "files/file_io.h"
#include "tools/stelvane/command_line.h"
#include "tools/stelvane/figure_notes.h"
#include "tools/stelvane/output_file.h"
#include "tools/stelvane/study_statistics.h"

// Same order as addSpread pushes values: n, median, low, high, mean, sd.
const char* const kSpreadParts[] = {"_n", "_median", "_min", "_max", "_mean", "_sd"};

std::size_t cellCount(const Column& c) {
  return c.kind == ColumnKind::statistic ? std::size(kSpreadParts) : 1;
}

// A statistic column "fbl_mm" becomes fbl_mm_n, fbl_mm_median, fbl_mm_min, fbl_mm_max, fbl_mm_mean
// and fbl_mm_sd.
std::vector<std::string> Table::header() const {
  std::vector<std::string> names;
  for (const Column& c : columns) {
    if (c.kind != ColumnKind::statistic)
      names.push_back(c.name);
    else
      for (const char* part : kSpreadParts) names.push_back(c.name + part);
  }
  return names;
}

// Adds up the cell widths of the columns before the match. In the region table, fbl_mm is cell 6
// and pa_proximal_deg is 6 + 6 = 12. An unknown name returns the total cell count, one past the
// last cell.
std::size_t Table::cellOf(const std::string& name) const {
  std::size_t at = 0;
  for (const Column& c : columns) {
    if (c.name == name) return at;
    at += cellCount(c);
  }
  return at;
}

namespace {
using Kind = ColumnKind;

// the columns every table starts with
const Column kFile{"file", Kind::text, "File"}, kMuscle{"muscle", Kind::text, "Muscle"};

// Each region row pushes its spreads in this same order, so changing one list means changing the
// other.
const Column kFigures[] = {{"fbl_mm", Kind::statistic, "FBL (mm)"},
                           {"pa_proximal_deg", Kind::statistic, "PA proximal (&deg;)"},
                           {"pa_distal_deg", Kind::statistic, "PA distal (&deg;)"},
                           {"pa_axis_deg", Kind::statistic, "PA to the line of action (&deg;)"},
                           {"curvature_deg_per_mm", Kind::statistic, "Curvature (&deg;/mm)"}};

// a figure no fibre has is n/a (the notes say why), never a number
void addSpread(std::vector<std::string>& row, const Spread& s) {
  // The count is always written. With no values, the other statistics read n/a, and sd stays blank
  // unless there are at least two values.
  row.push_back(std::to_string(s.n));
  const bool any = s.n > 0;
  for (double v : {s.median, s.low, s.high, s.mean}) row.push_back(any ? fixed3(v) : "n/a");
  row.push_back(s.n > 1 ? fixed3(s.sd) : "");
}

// Empty notes are dropped and the rest are joined with "; ": {"", "a"} and {"PA proximal: ", "b"}
// give "a; PA proximal: b".
std::string joined(std::initializer_list<std::pair<const char*, std::string>> notes) {
  std::string all;
  for (const auto& [what, note] : notes)
    if (!note.empty()) all += (all.empty() ? "" : "; ") + std::string(what) + note;
  return all;
}

std::string regionNotes(const Study& study, const MuscleStudy& m, const Region& r) {
  const MuscleArchitecture& a = m.architecture;
  // Only head and layer regions pass their head; the whole muscle and its thirds pass -1.
  const int head = r.kind == RegionKind::head || r.kind == RegionKind::layer ? r.head : -1;
  std::string frames = r.kind == RegionKind::third ? "" : framesNote(a, head >= 0, head);
  if (r.kind == RegionKind::layer) frames.clear();  // a layer is measured in its own frame
  return joined({{"", frames},
                 {"PA proximal: ", paNote(a, head, FibreEnd::proximal, study.hasAxis)},
                 {"PA distal: ", paNote(a, head, FibreEnd::distal, study.hasAxis)}});
}

// A null only means every muscle. Otherwise the muscle is matched by address, so only must point
// into study.muscles itself, not at a copy.
template <class Rows>
Table forMuscles(const Study& study, const MuscleStudy* only, std::vector<Column> columns,
                 Rows rows) {
  Table t{std::move(columns), {}};
  for (const MuscleStudy& m : study.muscles)
    if (!only || only == &m) rows(m, t.rows);
  return t;
}

bool writeTable(const Table& t, const std::string& path) {
  return writeOutput(path, [&](TextOutput& out) {
    writeCsvRow(out, t.header());
    for (const auto& row : t.rows) writeCsvRow(out, row);
  });
}
}  // namespace

Table regionTable(const Study& study, const MuscleStudy* only) {
  std::vector<Column> columns{kFile,
                              kMuscle,
                              {"region", Kind::text, "Kind"},
                              {"label", Kind::text, "Region"},
                              {"fibres", Kind::number, "Fibres"},
                              {"too_few", Kind::text, "Too few fibres"}};
  columns.insert(columns.end(), std::begin(kFigures), std::end(kFigures));
  columns.push_back({"notes", Kind::text, "Notes"});
  // Each row is six text cells, then six per figure, then notes: 6 + 5 × 6 + 1 = 37, the header's
  // width.
  return forMuscles(study, only, columns, [&](const MuscleStudy& m, auto& rows) {
    for (const Region& r : m.regions) {
      // Thirds are left out when the study has no axis or the muscle's fibres were measured in
      // mixed frames.
      if (r.kind == RegionKind::third && (!study.hasAxis || m.architecture.mixedFrames)) continue;
      std::vector<std::string> row{
          m.file.path,       m.file.muscle.name,       regionKindName(r.kind),
          regionLabel(m, r), std::to_string(r.fibres), r.tooFew ? "yes" : "no"};
      for (const Spread* s : {&r.length, &r.paProximal, &r.paDistal, &r.paAxis, &r.curvature})
        addSpread(row, *s);
      row.push_back(regionNotes(study, m, r));
      rows.push_back(row);
    }
  });
}

Table volumeTable(const Study& study, const MuscleStudy* only) {
  const std::vector<Column> columns{kFile,
                                    kMuscle,
                                    {"part", Kind::text, "Part"},
                                    {"fibres", Kind::number, "Fibres"},
                                    {"mass_g", Kind::number, "Mass (g)"},
                                    {"volume_mm3", Kind::number, "Volume (mm&sup3;)"},
                                    {"volume_from", Kind::text, "Volume from"},
                                    {"hull_mm3", Kind::number, "Hull (mm&sup3;)"},
                                    {"alpha_shape_mm3", Kind::number, "Alpha shape (mm&sup3;)"},
                                    {"mean_fbl_mm", Kind::number, "Mean FBL (mm)"},
                                    {"mean_pa_deg", Kind::number, "Mean PA (&deg;)"},
                                    {"pcsa_mm2", Kind::number, "PCSA (mm&sup2;)"},
                                    {"pcsa_cos_mm2", Kind::number, "PCSA&middot;cos PA (mm&sup2;)"},
                                    {"notes", Kind::text, "Notes"}};
  return forMuscles(study, only, columns, [&](const MuscleStudy& m, auto& rows) {
    const auto cell = [](bool has, double v) { return has ? fixed3(v) : "n/a"; };
    for (const PartVolume& v : m.volumes) {
      const Pcsa& p = v.pcsa;
      const bool cosine = p.valid && p.hasPennation;
      rows.push_back({m.file.path, m.file.muscle.name, volumeLabel(m, v), std::to_string(v.fibres),
                      v.massGrams > 0 ? fixed3(v.massGrams) : "",
                      cell(v.source != VolumeSource::none, p.volume), volumeSourceName(v.source),
                      cell(v.hull.estimated && v.fibres >= kVolumeFibres, v.hull.mm3),
                      cell(v.envelope.estimated, v.envelope.mm3), cell(p.valid, p.meanLength),
                      cell(cosine, p.meanPennation), cell(p.valid, p.area),
                      cell(cosine, p.areaCosine), pcsaNote(v, m.architecture, study.hasAxis)});
    }
  });
}

Table surfaceTable(const Study& study, const MuscleStudy* only) {
  const std::vector<Column> columns{kFile,
                                    kMuscle,
                                    {"head", Kind::text, "Head"},
                                    {"end", Kind::text, "End"},
                                    {"from", Kind::text, "Fitted to"},
                                    {"surface", Kind::text, "Surface"},
                                    {"points", Kind::number, "Points"},
                                    {"rms_mm", Kind::number, "RMS distance (mm)"}};
  return forMuscles(study, only, columns, [&](const MuscleStudy& m, auto& rows) {
    const auto& heads = m.architecture.heads;
    for (unsigned h = 0; h < heads.size(); ++h) {
      // Heads that are surfaces get no rows. Every other head gets two rows, proximal then distal.
      if (heads[h].isSurface) continue;
      for (int end = 0; end < 2; ++end) {
        const AttachmentSurface& s = end == 0 ? heads[h].proximal : heads[h].distal;
        rows.push_back({m.file.path, m.file.muscle.name, headPlace(m.file.muscle, h),
                        end == 0 ? "proximal" : "distal",
                        end == 0 ? heads[h].proximalFrom : heads[h].distalFrom,
                        s.fitted ? surfaceKindName(s.degree) : "n/a", std::to_string(s.points),
                        s.fitted ? fixed3(s.rms) : "n/a"});
      }
    }
  });
}

namespace {
bool writeFibres(const Study& study, const std::string& path) {
  return writeOutput(path, [&](TextOutput& out) {
    writeCsvRow(out, {"file", "muscle", "head", "head_name", "layer", "fibre", "points", "third",
                      "fbl_mm", "polyline_length_mm", "curvature_deg_per_mm", "smoothing_degree",
                      "proximal_end", "pa_proximal_deg", "pa_distal_deg", "pa_axis_deg"});
    for (const MuscleStudy& m : study.muscles)
      for (const FibreArchitecture& f : m.architecture.fibres) {
        CsvRowWriter row(out);
        row.text(m.file.path)
            .text(m.file.muscle.name)
            .integer(long(f.head) + 1)
            .text(m.file.muscle.heads[f.head].name)
            .integer(long(f.layer) + 1)
            .integer(long(f.fibre) + 1)
            .integer(long(f.polyline.points));
        // A fibre with third below 0 belongs to no third and gets an empty cell.
        f.third >= 0 ? row.text(f.third == 0   ? "proximal"
                                : f.third == 1 ? "middle"
                                               : "distal")
                     : row.empty();
        row.figure(f.length).figure(f.polyline.length).figure(f.curvature);
        f.smooth.smoothed ? row.integer(f.smooth.degree) : row.empty();
        row.text(f.startIsProximal ? "first" : "last")
            .figure(f.paProximal, f.hasPaProximal)
            .figure(f.paDistal, f.hasPaDistal)
            .figure(f.polyline.pennation, f.polyline.hasPennation)
            .end();
      }
  });
}

// the run's settings: what every number here depends on besides the files
bool writeSettings(const Study& study, const std::string& path) {
  const auto quoted = [](TextOutput& out, const std::string& text) {
    out.put('"');
    for (char c : text) {
      const auto b = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        out.put('\\');
        out.put(c);
      } else if (b < 0x20) {
        char u[8];
        std::snprintf(u, sizeof u, "\\u%04x", b);
        out.text(u);
      } else {
        out.put(c);
      }
    }
    out.put('"');
  };
  return writeOutput(path, [&](TextOutput& out) {
    out.text("{\n");
    for (const auto& [name, value] : study.settings) {
      // Each setting ends with a comma, which is valid because "files" always follows as the last
      // key.
      out.text("  ");
      quoted(out, name);
      out.text(": ");
      quoted(out, value);
      out.text(",\n");
    }
    out.text("  \"files\": [");
    for (std::size_t i = 0; i < study.muscles.size(); ++i) {
      const MuscleStudy& m = study.muscles[i];
      // The comma goes before every entry after the first, so the array has no trailing comma; no
      // files gives "files": [\n  ].
      out.text(i ? ",\n    {\"file\": " : "\n    {\"file\": ");
      quoted(out, m.file.path);
      out.text(", \"sha256\": ");
      quoted(out, m.sha256);
      out.text(", \"space\": ");
      quoted(out, spaceName(m.space.space));
      out.text(", \"space_why\": ");
      quoted(out, m.space.why);
      out.text("}");
    }
    out.text("\n  ]\n}\n");
  });
}
}  // namespace

bool writeStudyTables(const Study& study, const std::string& folder) {
  if (!folderCreate(folder.c_str())) {
    reportError(folder, std::strerror(errno));
    return false;
  }
  const std::string base = folder + "/";
  // Each write is called before "&& ok", so a failed file never short-circuits the ones after it.
  bool ok = writeFibres(study, base + "fibres.csv");
  ok = writeTable(regionTable(study, nullptr), base + "regions.csv") && ok;
  ok = writeTable(volumeTable(study, nullptr), base + "volumes.csv") && ok;
  ok = writeTable(surfaceTable(study, nullptr), base + "surfaces.csv") && ok;
  ok = writeSpecimenTables(study, folder) && ok;
  ok = writeSettings(study, base + "settings.json") && ok;
  return ok;
}
