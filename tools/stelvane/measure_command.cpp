// stelvane measure FILE...: per fibre its points, path length, chord, straightness,
// curvature and (with --axis) pennation; printed as a summary per layer, head and muscle,
// and with --csv as the table of fibres. many files give one table.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "figures/muscle_architecture.h"
#include "figures/muscle_volume.h"
#include "files/csv_row.h"
#include "files/text_output.h"
#include "tools/stelvane/architecture_options.h"
#include "tools/stelvane/command_line.h"
#include "tools/stelvane/commands.h"
#include "tools/stelvane/figure_notes.h"
#include "tools/stelvane/mass_options.h"
#include "tools/stelvane/muscle_file.h"
#include "tools/stelvane/output_file.h"
#include "tools/stelvane/study_inputs.h"
#include "tools/stelvane/stored_axis.h"

namespace {
// csv stays empty when no table is asked for.
struct MeasureOptions {
  std::vector<std::string> files;
  ArchitectureArguments architecture;
  MassArguments masses;
  StudyArguments study;
  std::string csv;
};

// One fibre of one file. head, layer and fibre are indices from 0 in the file's order. file points
// into Measured::files, and m holds the polyline's own measures.
struct FibreRow {
  const MuscleFile* file;
  unsigned head, layer, fibre;
  FibreMeasures m;
  const FibreArchitecture* a;  // null for a fibre too short to measure
  double normalised = NAN;     // bundle length at the optimal sarcomere length, when known
};

// count, mean, sample standard deviation, minimum and maximum of one figure
struct Figure {
  std::size_t n = 0;
  double sum = 0, sumSquares = 0, low = HUGE_VAL, high = -HUGE_VAL;
  void add(double v) {
    ++n;
    sum += v;
    sumSquares += v * v;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  // With n = 0 this is 0/0, and printFigure checks n first.
  double mean() const { return sum / double(n); }
  double sd() const {
    // the mean removed first would be steadier, but these are a few thousand fibres of
    // tens of millimetres: the sums lose nothing that the printed digits show
    const double var = (sumSquares - sum * sum / double(n)) / double(n - 1);
    // Rounding can leave the difference slightly below zero, which would otherwise give a NaN.
    return std::sqrt(std::max(0.0, var));
  }
};

// The figures of a layer, a head, a muscle or all files. fibres counts every row, while each
// figure counts only the fibres that have it.
struct Group {
  std::size_t fibres = 0;
  Figure length, chord, straightness, curvature, pennation;
  Figure bundleLength, bundleCurvature, paProximal, paDistal, normalisedLength;
  void add(const FibreRow& r) {
    const FibreMeasures& m = r.m;
    ++fibres;
    // A fibre too short to measure is counted but adds no figure; without its smoothed
    // architecture it adds only the polyline's figures.
    if (!m.measured) return;
    length.add(m.length);
    chord.add(m.chord);
    straightness.add(m.straightness);
    curvature.add(m.curvature);
    if (m.hasPennation) pennation.add(m.pennation);
    if (!r.a) return;
    bundleLength.add(r.a->length);
    bundleCurvature.add(r.a->curvature);
    if (!std::isnan(r.normalised)) normalisedLength.add(r.normalised);
    if (r.a->hasPaProximal) paProximal.add(r.a->paProximal);
    if (r.a->hasPaDistal) paDistal.add(r.a->paDistal);
  }
};

// Prints count, mean, sd, min and max on one line. A figure with no values prints n/a, and one
// with a single value prints "-" for the sd.
void printFigure(const char* indent, const char* name, const Figure& f) {
  if (f.n == 0) {
    std::printf("%s  %-18s %6zu %10s\n", indent, name, f.n, "n/a");
    return;
  }
  // a figure that overflowed is no measurement
  if (!std::isfinite(f.mean()) || !std::isfinite(f.low) || !std::isfinite(f.high) ||
      (f.n > 1 && !std::isfinite(f.sd()))) {
    std::printf("%s  %-18s %6zu %10s: not a finite number\n", indent, name, f.n, "n/a");
    return;
  }
  char sd[32] = "-";
  if (f.n > 1) std::snprintf(sd, sizeof sd, "%.3f", f.sd());
  std::printf("%s  %-18s %6zu %10.3f %10s %10.3f %10.3f\n", indent, name, f.n, f.mean(), sd, f.low,
              f.high);
}

void printGroup(const std::string& indent, const std::string& title, const Group& g,
                bool withPennation) {
  // Every measured fibre adds a length, so length.n is the number measured.
  std::printf("%s%s: %zu fibres, %zu measured\n", indent.c_str(), title.c_str(), g.fibres,
              g.length.n);
  const char* in = indent.c_str();
  std::printf("%s  %-18s %6s %10s %10s %10s %10s\n", in, "", "n", "mean", "sd", "min", "max");
  printFigure(in, "length mm", g.length);
  printFigure(in, "chord mm", g.chord);
  printFigure(in, "straightness", g.straightness);
  printFigure(in, "curvature deg/mm", g.curvature);
  // The pennation row appears only when some file had an axis.
  if (withPennation) printFigure(in, "pennation deg", g.pennation);
  printFigure(in, "bundle length mm", g.bundleLength);
  printFigure(in, "bundle curv deg/mm", g.bundleCurvature);
  // The normalised row appears only when some fibre had a normalised length.
  if (g.normalisedLength.n > 0) printFigure(in, "FBL normalised mm", g.normalisedLength);
  printFigure(in, "PA proximal deg", g.paProximal);
  printFigure(in, "PA distal deg", g.paDistal);
}

// the volume and both PCSAs of a muscle or head, where the volume came from, and the
// estimates beside it; n/a with the reason where there is none
void printVolume(const std::string& indent, const PartVolume& v, const MuscleArchitecture& m,
                 double density, bool hasAxis) {
  const char* in = indent.c_str();
  const Pcsa& p = v.pcsa;
  // a figure that overflowed is no measurement
  if (v.source != VolumeSource::none &&
      (!std::isfinite(p.volume) || (p.valid && !std::isfinite(p.area + p.areaCosine)))) {
    std::printf("%s  %-18s n/a: not a finite number\n", in, "volume, PCSA");
    return;
  }
  // The default branch covers the weighed sources and prints the volume as mass over density:
  // 10.56 g at 1.056 g/cm3 is 10 cm3, or 10000 mm3.
  switch (v.source) {
    case VolumeSource::none:
      std::printf("%s  %-18s %s\n", in, "volume", volumeNote(v, m.space).c_str());
      break;
    case VolumeSource::alphaShape:
    case VolumeSource::shareOfShape:
      std::printf("%s  %-18s %10.3f mm3, an estimate: %s\n", in, "volume", p.volume,
                  v.source == VolumeSource::alphaShape
                      ? "the alpha shape of the fibres' points"
                      : "its alpha shape's share of the muscle's alpha shape");
      break;
    default:
      std::printf("%s  %-18s %10.3f mm3 = %.3f g%s / %.3f g/cm3\n", in, "volume", p.volume,
                  v.massGrams,
                  v.source == VolumeSource::headMasses    ? " (its heads')"
                  : v.source == VolumeSource::shareOfMass ? " (its alpha shape's share of the "
                                                            "muscle's mass left to the heads)"
                                                          : "",
                  density);
  }
  // Only a weighed volume gets the alpha shape printed beside it; otherwise the alpha shape, or
  // its share, is the volume itself.
  const bool weighed = v.source != VolumeSource::none && v.source != VolumeSource::alphaShape &&
                       v.source != VolumeSource::shareOfShape;
  if (weighed && v.envelope.estimated)
    std::printf("%s  %-18s %10.3f mm3 (the alpha shape, beside it)\n", in, "alpha shape",
                v.envelope.mm3);
  // The hull is shown only for a part with at least kVolumeFibres fibres.
  if (v.hull.estimated && v.fibres >= kVolumeFibres)
    std::printf("%s  %-18s %10.3f mm3 (the convex hull, beside it)\n", in, "hull", v.hull.mm3);
  const std::string note = pcsaNote(v, m, hasAxis);
  if (p.valid) {
    std::printf("%s  %-18s %10.3f mm2 = volume / mean FBL %.3f mm\n", in, "PCSA", p.area,
                p.meanLength);
    if (p.hasPennation)
      std::printf("%s  %-18s %10.3f mm2 = volume x cos(mean PA %.3f deg) / mean FBL\n", in,
                  "PCSA cos PA", p.areaCosine, p.meanPennation);
  }
  // A valid PCSA puts the note under "PCSA cos PA", as the reason the cosine form is missing;
  // otherwise it goes under "PCSA". With no volume the volume line has already given the reason.
  if (!note.empty() && v.source != VolumeSource::none)
    std::printf("%s  %-18s %s\n", in, p.valid ? "PCSA cos PA" : "PCSA", note.c_str());
}

// why a head's (or the muscle's) end angles are not plain pennation
void printPaNotes(const std::string& indent, const MuscleArchitecture& m, int head, bool hasAxis) {
  // Head -1 gives the notes for every head together, each prefixed with its number.
  for (FibreEnd end : {FibreEnd::proximal, FibreEnd::distal}) {
    const std::string note = paNote(m, head, end, hasAxis);
    if (!note.empty())
      std::printf("%s  %-18s %s\n", indent.c_str(),
                  end == FibreEnd::proximal ? "PA proximal" : "PA distal", note.c_str());
  }
}

// whose muscle it is and what was weighed and measured, when a table or --sarcomere said
void printSpecimen(const Specimen& s, const Muscle& muscle) {
  const std::string line = specimenSummary(s, muscle);
  if (!line.empty()) std::printf("  %s\n", line.c_str());
}

// For each file, builds muscle, head and layer groups by scanning all rows for those that point at
// that file. It prints them with the file's space, frame notes, specimen line, PA notes and
// volumes, and adds every row to a grand total. The vectors are parallel: files[i], analysed[i],
// spaces[i], volumes[i] and specimens[i] belong to the same file.
void printSummary(const std::vector<FibreRow>& rows, const std::vector<MuscleFile>& files,
                  const std::vector<MuscleArchitecture>& analysed,
                  const std::vector<FileSpace>& spaces,
                  const std::vector<std::vector<PartVolume>>& volumes,
                  const std::vector<Specimen>& specimens, bool withPennation) {
  Group all;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const MuscleFile& file = files[i];
    const Muscle& model = file.muscle;
    Group muscle;
    std::vector<Group> heads(model.heads.size());
    std::vector<std::vector<Group>> layers(model.heads.size());
    // Layer groups are sized per head by layerCount, and each row's layer index must fall within
    // them.
    for (unsigned h = 0; h < model.heads.size(); ++h) layers[h].resize(layerCount(model, h));
    for (const FibreRow& r : rows) {
      if (r.file != &file) continue;
      muscle.add(r);
      heads[r.head].add(r);
      layers[r.head][r.layer].add(r);
      all.add(r);
    }
    const MuscleArchitecture& a = analysed[i];
    std::printf("%s\n  space: %s, %s\n", file.path.c_str(), spaceName(spaces[i].space),
                spaces[i].why.c_str());
    if (!framesNote(a, false, 0).empty()) std::printf("  %s\n", framesNote(a, false, 0).c_str());
    const double density = specimens[i].figures.density;
    printSpecimen(specimens[i], model);
    printGroup("  ", "muscle " + muscleLabel(model), muscle, withPennation);
    // Finds the volume entry for head h. With none, the head gets no volume lines.
    const auto headVolume = [&](unsigned h) -> const PartVolume* {
      for (const PartVolume& v : volumes[i])
        if (v.head == int(h)) return &v;
      return nullptr;
    };
    printPaNotes("  ", a, -1, withPennation);
    // The first volume entry is printed as the whole muscle's, so volumes[i] must not be empty.
    printVolume("  ", volumes[i].front(), a, density, withPennation);
    for (unsigned h = 0; h < heads.size(); ++h) {
      std::printf("\n");
      printGroup("  ", "head " + std::to_string(h + 1) + " " + headLabel(model, h), heads[h],
                 withPennation);
      if (!framesNote(a, true, int(h)).empty())
        std::printf("  %s\n", framesNote(a, true, int(h)).c_str());
      printPaNotes("  ", a, int(h), withPennation);
      if (const PartVolume* v = headVolume(h)) printVolume("  ", *v, a, density, withPennation);
      for (unsigned l = 0; l < layers[h].size(); ++l)
        printGroup("    ", "layer " + std::to_string(l + 1), layers[h][l], withPennation);
    }
    std::printf("\n");
  }
  // The total over all files is printed only when there is more than one file.
  if (files.size() > 1)
    printGroup("", "all " + std::to_string(files.size()) + " files", all, withPennation);
}

// the normalised length's column only where a sarcomere length was given: the table stays as
// it always was otherwise
bool writeTable(const std::vector<FibreRow>& rows, const std::string& path, bool withPennation,
                bool withNormalised) {
  // The header and the rows go to path through writeOutput, and the function returns its result.
  return writeOutput(path, [&](TextOutput& out) {
    std::vector<std::string> header{"file",
                                    "muscle",
                                    "head",
                                    "head_name",
                                    "layer",
                                    "fibre",
                                    "points",
                                    "length_mm",
                                    "chord_mm",
                                    "straightness",
                                    "curvature_deg_per_mm",
                                    "pennation_deg",
                                    "fbl_mm",
                                    "fbl_curvature_deg_per_mm",
                                    "smoothing_degree",
                                    "proximal_end",
                                    "pa_proximal_deg",
                                    "pa_distal_deg"};
    if (withNormalised) header.push_back("fbl_normalised_mm");
    writeCsvRow(out, header);
    for (const FibreRow& r : rows) {
      const Muscle& muscle = r.file->muscle;
      const FibreArchitecture* a = r.a;
      CsvRowWriter row(out);
      // Head, layer and fibre are printed counted from 1.
      row.text(r.file->path)
          .text(muscle.name)
          .integer(long(r.head) + 1)
          .text(muscle.heads[r.head].name)
          .integer(long(r.layer) + 1)
          .integer(long(r.fibre) + 1)
          .integer(long(r.m.points));
      // a fibre too short to measure keeps its row, with its figures empty
      for (double v : {r.m.length, r.m.chord, r.m.straightness, r.m.curvature})
        row.figure(v, r.m.measured);
      // Without an axis the pennation cell stays empty, even for a fibre that has a pennation.
      row.figure(r.m.pennation, withPennation && r.m.hasPennation);
      // the smoothed figures; the degree is empty where the polyline stands for itself
      row.figure(a ? a->length : 0, a).figure(a ? a->curvature : 0, a);
      a && a->smooth.smoothed ? row.integer(a->smooth.degree) : row.empty();
      // "first" when the fibre's first point is its proximal end.
      a ? row.text(a->startIsProximal ? "first" : "last") : row.empty();
      row.figure(a ? a->paProximal : 0, a && a->hasPaProximal)
          .figure(a ? a->paDistal : 0, a && a->hasPaDistal);
      if (withNormalised) row.figure(r.normalised, !std::isnan(r.normalised));
      row.end();
    }
  });
}

// one file's rows: every fibre of its heads of fibres in the file's order, with its
// figures where it was long enough to measure
void fibreRows(const MuscleFile& file, const MuscleArchitecture& m, const Specimen& specimen,
               std::vector<FibreRow>& rows) {
  std::size_t next = 0;  // the measured fibres come in the order of the file
  const std::vector<Head>& heads = file.muscle.heads;
  for (unsigned h = 0; h < heads.size(); ++h) {
    // Surface heads, surface layers and empty fibres give no row at all.
    if (m.heads[h].isSurface) continue;
    for (unsigned l = 0; l < heads[h].layers.size(); ++l) {
      if (m.heads[h].layerIsSurface[l]) continue;
      const std::vector<Fibre>& fibres = heads[h].layers[l].fibres;
      for (unsigned f = 0; f < fibres.size(); ++f) {
        if (fibres[f].empty()) continue;
        const FibreArchitecture* a = nullptr;
        double normalised = NAN;
        // m.fibres holds architectures only for the fibres that were analysed, in file order. A
        // fibre matches the next entry by head, layer and fibre index, and one that does not match
        // gets no architecture. specimen.normalisedLength is read with the same index, so it must
        // run parallel to m.fibres.
        if (next < m.fibres.size() && m.fibres[next].head == h && m.fibres[next].layer == l &&
            m.fibres[next].fibre == f) {
          normalised = specimen.normalisedLength[next];
          a = &m.fibres[next++];
        }
        FibreMeasures polyline;
        polyline.points = fibres[f].size();
        // Without an architecture the row's measures hold only the point count.
        rows.push_back({&file, h, l, f, a ? a->polyline : polyline, a, normalised});
      }
    }
  }
}

// every file read, analysed in its own space and summed up into its rows
struct Measured {
  std::vector<MuscleFile> files;  // the rows point at them: moved, never copied
  std::vector<Specimen> specimens;
  std::vector<MuscleArchitecture> analysed;
  std::vector<FileSpace> spaces;
  std::vector<std::vector<PartVolume>> volumes;
  std::vector<FibreRow> rows;
  bool withPennation = false;
};

// Moves every read file and specimen into out before analysing anything. out.files gets no more
// entries after that, so the file pointers in the rows stay valid. Each file is analysed in its
// own space, with options fitted to it. Its volumes come from the normalised specimen and its
// masses, and its rows are appended last, after normalisation.
void measureFiles(std::vector<SpecimenFile>& read, const MeasureOptions& options,
                  const ArchitectureOptions& architecture, const StudySpecimens& shared,
                  Measured& out) {
  out.withPennation = architecture.hasAxis;
  out.files.reserve(read.size());
  out.analysed.reserve(read.size());
  for (SpecimenFile& s : read) {
    out.files.push_back(std::move(s.file));
    out.specimens.push_back(std::move(s.specimen));
  }
  for (std::size_t i = 0; i < out.files.size(); ++i) {
    const MuscleFile& file = out.files[i];
    // The space is settled per file, so files given together may be analysed in different spaces.
    out.spaces.push_back(spaceOfFile(options.architecture.space, file.muscle));
    ArchitectureOptions own = architecture;
    own.space = out.spaces.back().space;
    own = optionsForFile(own, file);
    // Pennation is reported if any file ended up with an axis, not only when --axis was given.
    out.withPennation = out.withPennation || own.hasAxis;
    out.analysed.push_back(analyseFile(file, own, out.spaces.back()));
    const MuscleArchitecture& m = out.analysed.back();
    Specimen& specimen = out.specimens[i];
    const SpecimenFigures& figures = specimen.figures;
    out.volumes.push_back(volumesOf(normaliseSpecimen(specimen, m, shared.optimalSarcomere),
                                    figures.muscleGrams, figures.headGrams, figures.density));
    fibreRows(file, m, specimen, out.rows);
  }
}

// Checks the options first and fails before any file is read. Then it reads the specimens,
// measures them, prints the summary and writes the table. A file that could not be read fully
// still gets measured, but the exit status becomes kExitFailed.
int runMeasure(const MeasureOptions& options) {
  ArchitectureOptions architecture;
  MassOptions masses;
  if (!architectureOptions(options.architecture, architecture) ||
      !massOptions(options.masses, options.files.size(), masses))
    return kExitFailed;
  int status = 0;
  std::vector<Specimen> inputs;
  StudySpecimens shared;
  if (!specimenInputs(options.study, options.files, inputs, shared)) return kExitFailed;
  std::vector<SpecimenFile> read;
  bool allRead = true;
  if (!readSpecimenFiles(inputs, options.study, masses, architecture, shared,
                         "measured what it holds", read, allRead))
    return kExitFailed;
  if (!allRead) status = kExitFailed;
  Measured m;
  measureFiles(read, options, architecture, shared, m);
  // a table that may not be written is refused before anything is printed
  if (!options.csv.empty() && !outputAllowed(options.csv)) return kExitFailed;
  // the table may be the standard output itself; then it is all that is written there
  if (options.csv != "-")
    printSummary(m.rows, m.files, m.analysed, m.spaces, m.volumes, m.specimens, m.withPennation);
  std::fflush(stdout);
  bool withNormalised = false;
  for (const Specimen& s : m.specimens)
    withNormalised = withNormalised || s.figures.sarcomeres.any();
  if (!options.csv.empty() && !writeTable(m.rows, options.csv, m.withPennation, withNormalised))
    status = kExitFailed;
  return status;
}
}  // namespace

void addMeasureCommand(CLI::App& program) {
  // Held by shared_ptr so the options outlive this function; the callback captures the pointer and
  // runs after parsing.
  auto options = std::make_shared<MeasureOptions>();
  CLI::App* command = program.add_subcommand(
      "measure", "fibre lengths, straightness, curvature and pennation, summed up");
  command->footer(
      wrapText("Measures every fibre (points, path length, chord, straightness = chord / length, "
               "curvature = total turning angle / length, and with --axis the pennation angle) and "
               "prints count, mean, standard deviation, minimum and maximum per layer, head and "
               "muscle. Fibres of fewer than two points are counted but not measured. Beside "
               "them the bundle length and curvature of the smoothed fibre (a polynomial per "
               "coordinate, its degree chosen by an F-test), and the pennation at each end "
               "against the surface fitted through the head's fibre ends there (or the "
               "strokes --surface names); an end whose fibres meet it steeper than 72 degrees "
               "is parallel-fibred, its PA against --axis or n/a. Per muscle and head the "
               "volume (from --mass or --head-mass and the density, else the alpha shape's "
               "estimate, the convex hull's beside it) and the PCSA, volume / mean bundle "
               "length and volume x cos(mean PA) / mean bundle length; a figure that cannot "
               "be computed honestly is n/a with the reason. Methods and sources: " +
               std::string(kFiguresPage) + "."));
  command->add_option("FILE", options->files, "point files (.raw); many give one table");
  addArchitectureOptions(*command, options->architecture);
  addMassOptions(*command, options->masses);
  addStudyOptions(*command, options->study);
  command
      ->add_option("--csv", options->csv,
                   "writes the table of fibres to OUT (- for standard "
                   "output, then instead of the summary)")
      ->option_text("OUT");
  addStreamOption(*command);
  command->callback([options] { finishCommand(runMeasure(*options)); });
}
