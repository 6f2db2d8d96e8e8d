/*
 * Turns each muscle's regions into rows of specimen values, one per measure, holding a number or
 * the reason it has none. It then groups those rows across specimens by muscle name, head, region
 * and measure, and writes both as CSV tables. specimenValues builds the rows in study order;
 * acrossSpecimens keeps pointers into that vector, so the vector must outlive the groups, as
 * writeSpecimenTables ensures. normaliseStudyMuscle replaces a muscle's volumes with ones computed
 * from its normalised architecture, but only when sarcomere lengths are known.
 */
#include "tools/stelvane/study_statistics.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "figures/muscle_volume.h"
#include "files/csv_row.h"
#include "files/file_io.h"
#include "tools/stelvane/command_line.h"
#include "tools/stelvane/output_file.h"

namespace {
// the name falls back to a 1-based label, so an unnamed head 0 becomes "head 1"
std::string headName(const Muscle& muscle, int head) {
  const std::string& name = muscle.heads[unsigned(head)].name;
  return name.empty() ? "head " + std::to_string(head + 1) : name;
}

// the labels for the head and region columns; h is matched against PartVolume::head, so -1 picks
// the whole-muscle volume
struct Part {
  std::string head = "all", region = "all";
  int h = -1;  // -1: the whole muscle
};

// thirds keep head "all", since a third cuts across heads; layers are numbered from 1 like heads
Part partOf(const MuscleStudy& m, const Region& r) {
  Part p;
  switch (r.kind) {
    case RegionKind::muscle: break;
    case RegionKind::head: p.head = headName(m.file.muscle, r.head), p.h = r.head; break;
    case RegionKind::layer:
      p.head = headName(m.file.muscle, r.head), p.h = r.head;
      p.region = "layer " + std::to_string(r.layer + 1);
      break;
    case RegionKind::third:
      p.region = r.third == 0 ? "proximal third" : r.third == 1 ? "middle third" : "distal third";
      break;
  }
  return p;
}

// the final false is reached only for a kind the switch does not name
bool inRegion(const FibreArchitecture& f, const Region& r) {
  switch (r.kind) {
    case RegionKind::muscle: return true;
    case RegionKind::head: return int(f.head) == r.head;
    case RegionKind::layer: return int(f.head) == r.head && int(f.layer) == r.layer;
    case RegionKind::third: return f.third == r.third;
  }
  return false;
}

// each row starts as a copy of base, so every measure carries the muscle, head, region and fibre
// count; out is a reference, so an Adder must not outlive that vector
struct Adder {
  std::vector<SpecimenValue>& out;
  SpecimenValue base;
  // a value that is not finite is still pushed, with has false and the reason "not finite";
  // writeValues then leaves its value cell empty
  void value(const char* measure, double v, std::string source = "") {
    SpecimenValue s = base;
    s.measure = measure;
    s.has = std::isfinite(v);
    s.value = v;
    s.source = std::move(source);
    if (!s.has) s.na = "not finite";
    out.push_back(std::move(s));
  }
  void na(const char* measure, std::string why) {
    SpecimenValue s = base;
    s.measure = measure;
    s.na = std::move(why);
    out.push_back(std::move(s));
  }
  // the mean is used only when at least one fibre was counted; otherwise the row gets the given
  // reason
  void spread(const char* measure, const Spread& sp, const char* why) {
    if (sp.n > 0)
      value(measure, sp.mean);
    else
      na(measure, why);
  }
};

// the mean normalised length over a region, or why there is none
void normalised(Adder& add, const MuscleStudy& m, const Region& r) {
  const auto& fibres = m.architecture.fibres;
  const auto& lengths = m.specimen.normalisedLength;
  double sum = 0;
  std::size_t n = 0, without = 0;
  std::set<double> sarcomeres;
  // lengths is indexed like fibres, and the loop stops at the shorter of the two; a NaN length
  // marks a fibre without a sarcomere length
  for (std::size_t i = 0; i < fibres.size() && i < lengths.size(); ++i) {
    if (!inRegion(fibres[i], r)) continue;
    if (std::isnan(lengths[i])) {
      ++without;
      continue;
    }
    sum += lengths[i];
    ++n;
    // distinct sarcomere lengths of the counted fibres: layers at 2.5 and 2.7 give two entries, so
    // sarcomere_um becomes "differs between its layers"
    sarcomeres.insert(m.specimen.figures.sarcomeres.of(fibres[i].head, fibres[i].layer));
  }
  // with nothing counted, an empty region is told apart from one whose fibres all lack a sarcomere
  // length
  if (n == 0) {
    add.na("fbl_normalised_mm", r.fibres == 0 ? "no measured fibre" : "no sarcomere length");
    add.na("sarcomere_um", r.fibres == 0 ? "no measured fibre" : "not measured");
  } else if (without > 0) {
    add.na("fbl_normalised_mm", "sarcomere length for only some of its fibres");
    add.na("sarcomere_um", "measured for only some of its fibres");
  } else {
    add.value("fbl_normalised_mm", sum / double(n));
    if (sarcomeres.size() == 1)
      add.value("sarcomere_um", *sarcomeres.begin());
    else
      add.na("sarcomere_um", "differs between its layers");
  }
}

// writes one volume's measures: mass, density for the whole muscle only, volume, and both PCSAs,
// each with its source or reason
void volumeValues(Adder& add, const MuscleStudy& m, const PartVolume& v) {
  const Pcsa& p = v.pcsa;
  if (v.massGrams > 0)
    add.value("mass_g", v.massGrams, volumeSourceName(v.source));
  else
    add.na("mass_g", "not weighed");
  // density is per muscle, so only the whole-muscle volume (head -1) carries it
  if (v.head < 0)
    add.value("density_g_cm3", m.specimen.figures.density, m.specimen.figures.densityFrom);
  // without a source there is no volume, so all three dependent measures are n/a and nothing
  // further is written
  if (v.source == VolumeSource::none) {
    for (const char* k : {"volume_mm3", "pcsa_mm2", "pcsa_cos_mm2"})
      add.na(k, "no mass, and too few points for a volume");
    return;
  }
  add.value("volume_mm3", p.volume, volumeSourceName(v.source));
  // PCSA is labelled as from normalised lengths only when normalised lengths exist and some
  // sarcomere length is known
  const bool normal = !m.specimen.normalisedLength.empty() && m.specimen.figures.sarcomeres.any();
  const std::string lengths = normal ? "normalised FBL" : "FBL as digitised";
  if (p.valid)
    add.value("pcsa_mm2", p.area, lengths);
  else
    add.na("pcsa_mm2", "no fibre length");
  // the cosine PCSA needs both a fibre length and a pennation; the reason names whichever is
  // missing first
  if (p.valid && p.hasPennation)
    add.value("pcsa_cos_mm2", p.areaCosine, lengths);
  else
    add.na("pcsa_cos_mm2", p.valid ? "no pennation angle" : "no fibre length");
}
}  // namespace

// rows come out by muscle, then region, then measure; thirds and pa_axis_deg appear only when the
// study has an axis, and volumes only for whole-muscle and head regions
std::vector<SpecimenValue> specimenValues(const Study& study) {
  std::vector<SpecimenValue> out;
  for (std::size_t i = 0; i < study.muscles.size(); ++i) {
    const MuscleStudy& m = study.muscles[i];
    for (const Region& r : m.regions) {
      if (r.kind == RegionKind::third && !study.hasAxis) continue;
      const Part part = partOf(m, r);
      Adder add{out, {}};
      add.base.muscle = i;
      add.base.muscleName = specimenMuscle(m.specimen, m.file.muscle);
      add.base.head = part.head;
      add.base.region = part.region;
      add.base.fibres = r.fibres;
      add.value("fibres", double(r.fibres));
      add.spread("fbl_mm", r.length, "no measured fibre");
      normalised(add, m, r);
      add.spread("pa_proximal_deg", r.paProximal, "no pennation at the proximal end");
      add.spread("pa_distal_deg", r.paDistal, "no pennation at the distal end");
      if (study.hasAxis) add.spread("pa_axis_deg", r.paAxis, "no pennation against the axis");
      add.spread("curvature_deg_per_mm", r.curvature, "no measured fibre");
      if (r.kind != RegionKind::muscle && r.kind != RegionKind::head) continue;
      for (const PartVolume& v : m.volumes)
        if (v.head == part.h) volumeValues(add, m, v);
    }
  }
  return out;
}

// groups appear in order of first occurrence; the map only finds an existing group's index, and
// the key's fields are joined by '\x1f' so adjacent fields stay apart
std::vector<AcrossSpecimens> acrossSpecimens(const std::vector<SpecimenValue>& values) {
  std::vector<AcrossSpecimens> groups;
  std::map<std::string, std::size_t> index;
  for (const SpecimenValue& v : values) {
    const std::string key = v.muscleName + '\x1f' + v.head + '\x1f' + v.region + '\x1f' + v.measure;
    const auto [at, fresh] = index.emplace(key, groups.size());
    if (fresh) groups.push_back({v.muscleName, v.head, v.region, v.measure, 0, 0, {}, {}});
    groups[at->second].values.push_back(&v);
  }
  for (AcrossSpecimens& g : groups) {
    std::vector<double> xs;
    for (const SpecimenValue* v : g.values)
      if (v->has) xs.push_back(v->value);
    // n counts finite values and na the rest: five rows with two not finite give n 3 and na 2
    g.n = xs.size();
    g.na = g.values.size() - xs.size();
    g.spread = spreadOf(xs);
  }
  return groups;
}

// without any sarcomere length, the existing volumes are kept unchanged
void normaliseStudyMuscle(MuscleStudy& m, double optimalUm) {
  Specimen& s = m.specimen;
  const MuscleArchitecture n = normaliseSpecimen(s, m.architecture, optimalUm);
  if (!s.figures.sarcomeres.any()) return;
  m.volumes = volumesOf(n, s.figures.muscleGrams, s.figures.headGrams, s.figures.density);
}

namespace {
// the fibre count is printed as an integer, so 12.0 becomes "12"; every other measure gets three
// decimals
std::string number(const std::string& measure, double v) {
  return measure == "fibres" ? std::to_string(long(v)) : fixed3(v);
}

// free columns follow the fixed ones; a specimen row with fewer free cells is padded with empty
// cells
bool writeValues(const Study& study, const std::vector<SpecimenValue>& values,
                 const std::string& path) {
  return writeOutput(path, [&](TextOutput& out) {
    std::vector<std::string> header{"specimen", "side",  "file", "muscle", "head",  "region",
                                    "measure",  "value", "n_a",  "source", "fibres"};
    for (const std::string& c : study.specimens.freeColumns) header.push_back(c);
    writeCsvRow(out, header);
    for (const SpecimenValue& v : values) {
      const Specimen& s = study.muscles[v.muscle].specimen;
      std::vector<std::string> cells{s.row.specimen,
                                     s.row.side,
                                     s.row.file,
                                     v.muscleName,
                                     v.head,
                                     v.region,
                                     v.measure,
                                     v.has ? number(v.measure, v.value) : "",
                                     v.na,
                                     v.source,
                                     std::to_string(v.fibres)};
      for (std::size_t c = 0; c < study.specimens.freeColumns.size(); ++c)
        cells.push_back(c < s.row.free.size() ? s.row.free[c] : "");
      writeCsvRow(out, cells);
    }
  });
}

bool writeAcross(const std::vector<AcrossSpecimens>& groups, const std::string& path) {
  return writeOutput(path, [&](TextOutput& out) {
    writeCsvRow(out, {"muscle", "head", "region", "measure", "n", "n_a", "mean", "sd", "median",
                      "min", "max"});
    for (const AcrossSpecimens& g : groups) {
      const Spread& s = g.spread;
      // mean, median, min and max need one value, and sd needs two; otherwise the cell stays empty
      const bool any = g.n > 0;
      writeCsvRow(
          out, {g.muscleName, g.head, g.region, g.measure, std::to_string(g.n),
                std::to_string(g.na), any ? fixed3(s.mean) : "", g.n > 1 ? fixed3(s.sd) : "",
                any ? fixed3(s.median) : "", any ? fixed3(s.low) : "", any ? fixed3(s.high) : ""});
    }
  });
}
}  // namespace

// writeAcross runs even if specimens.csv failed, and the result is true only when both files were
// written
bool writeSpecimenTables(const Study& study, const std::string& folder) {
  const std::vector<SpecimenValue> values = specimenValues(study);
  const std::string base = folder + "/";
  bool ok = writeValues(study, values, base + "specimens.csv");
  return writeAcross(acrossSpecimens(values), base + "across_specimens.csv") && ok;
}

// an unknown measure is returned unchanged, so a new measure still shows its column name
std::string measureWords(const std::string& measure) {
  static const std::pair<const char*, const char*> kWords[] = {
      {"fibres", "fibres"},
      {"fbl_mm", "FBL (mm)"},
      {"fbl_normalised_mm", "normalised FBL (mm)"},
      {"sarcomere_um", "sarcomere length (\u00b5m)"},
      {"pa_proximal_deg", "PA proximal (\u00b0)"},
      {"pa_distal_deg", "PA distal (\u00b0)"},
      {"pa_axis_deg", "PA to the line of action (\u00b0)"},
      {"curvature_deg_per_mm", "curvature (\u00b0/mm)"},
      {"mass_g", "mass (g)"},
      {"density_g_cm3", "density (g/cm\u00b3)"},
      {"volume_mm3", "volume (mm\u00b3)"},
      {"pcsa_mm2", "PCSA (mm\u00b2)"},
      {"pcsa_cos_mm2", "PCSA \u00b7 cos PA (mm\u00b2)"}};
  for (const auto& [name, words] : kWords)
    if (measure == name) return words;
  return measure;
}
