// stelvane measure FILE...: per fibre its points, path length, chord, straightness,
// curvature and (with --axis) pennation; printed as a summary per layer, head and muscle,
// and with --csv as the table of fibres. many files give one table.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "files/csv_field.h"
#include "files/text_output.h"
#include "model/fibre_measures.h"
#include "tools/stelvane/command_line.h"
#include "tools/stelvane/commands.h"
#include "tools/stelvane/muscle_file.h"
#include "tools/stelvane/output_file.h"
#include "tools/stelvane/space_option.h"

namespace {
struct MeasureOptions {
  std::vector<std::string> files;
  std::vector<double> axis;
  std::string csv;
  PointSpace space = PointSpace::stored;
};

struct FibreRow {
  const MuscleFile* file;
  unsigned head, layer, fibre;
  FibreMeasures m;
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
  double mean() const { return sum / double(n); }
  double sd() const {
    // the mean removed first would be steadier, but these are a few thousand fibres of
    // tens of millimetres: the sums lose nothing that the printed digits show
    const double var = (sumSquares - sum * sum / double(n)) / double(n - 1);
    return std::sqrt(std::max(0.0, var));
  }
};

struct Group {
  std::size_t fibres = 0;
  Figure length, chord, straightness, curvature, pennation;
  void add(const FibreMeasures& m) {
    ++fibres;
    if (!m.measured) return;
    length.add(m.length);
    chord.add(m.chord);
    straightness.add(m.straightness);
    curvature.add(m.curvature);
    if (m.hasPennation) pennation.add(m.pennation);
  }
};

void printFigure(const char* indent, const char* name, const Figure& f) {
  if (f.n == 0) {
    std::printf("%s  %-18s %6zu\n", indent, name, f.n);
    return;
  }
  char sd[32] = "-";
  if (f.n > 1) std::snprintf(sd, sizeof sd, "%.3f", f.sd());
  std::printf("%s  %-18s %6zu %10.3f %10s %10.3f %10.3f\n", indent, name, f.n, f.mean(), sd, f.low,
              f.high);
}

void printGroup(const std::string& indent, const std::string& title, const Group& g,
                bool withPennation) {
  std::printf("%s%s: %zu fibres, %zu measured\n", indent.c_str(), title.c_str(), g.fibres,
              g.length.n);
  const char* in = indent.c_str();
  std::printf("%s  %-18s %6s %10s %10s %10s %10s\n", in, "", "n", "mean", "sd", "min", "max");
  printFigure(in, "length mm", g.length);
  printFigure(in, "chord mm", g.chord);
  printFigure(in, "straightness", g.straightness);
  printFigure(in, "curvature deg/mm", g.curvature);
  if (withPennation) printFigure(in, "pennation deg", g.pennation);
}

void printSummary(const std::vector<FibreRow>& rows, const std::vector<MuscleFile>& files,
                  bool withPennation) {
  Group all;
  for (const MuscleFile& file : files) {
    const DigitizerApplication& model = *file.model;
    Group muscle;
    std::vector<Group> heads(model.headCount());
    std::vector<std::vector<Group>> layers(model.headCount());
    for (unsigned h = 0; h < model.headCount(); ++h) layers[h].resize(model.layerCount(h));
    for (const FibreRow& r : rows) {
      if (r.file != &file) continue;
      muscle.add(r.m);
      heads[r.head].add(r.m);
      layers[r.head][r.layer].add(r.m);
      all.add(r.m);
    }
    std::printf("%s\n", file.path.c_str());
    printGroup("  ", "muscle " + muscleLabel(model), muscle, withPennation);
    for (unsigned h = 0; h < heads.size(); ++h) {
      std::printf("\n");
      printGroup("  ", "head " + std::to_string(h + 1) + " " + headLabel(model, h), heads[h],
                 withPennation);
      for (unsigned l = 0; l < layers[h].size(); ++l)
        printGroup("    ", "layer " + std::to_string(l + 1), layers[h][l], withPennation);
    }
    std::printf("\n");
  }
  if (files.size() > 1)
    printGroup("", "all " + std::to_string(files.size()) + " files", all, withPennation);
}

bool writeTable(const std::vector<FibreRow>& rows, const std::string& path, bool withPennation) {
  return writeOutput(path, [&](TextOutput& out) {
    out.text(
        "file,muscle,head,head_name,layer,fibre,points,length_mm,chord_mm,straightness,"
        "curvature_deg_per_mm,pennation_deg\n");
    for (const FibreRow& r : rows) {
      const DigitizerApplication& model = *r.file->model;
      writeCsvField(out, r.file->path);
      out.put(',');
      writeCsvField(out, model.muscleName());
      out.put(',');
      out.integer(long(r.head) + 1);
      out.put(',');
      writeCsvField(out, model.headNames()[r.head]);
      out.put(',');
      out.integer(long(r.layer) + 1);
      out.put(',');
      out.integer(long(r.fibre) + 1);
      out.put(',');
      out.integer(long(r.m.points));
      // a fibre too short to measure keeps its row, with its figures empty
      for (double v : {r.m.length, r.m.chord, r.m.straightness, r.m.curvature}) {
        out.put(',');
        if (r.m.measured) out.real(v);
      }
      out.put(',');
      if (withPennation && r.m.hasPennation) out.real(r.m.pennation);
      out.put('\n');
    }
  });
}

int runMeasure(const MeasureOptions& options) {
  LineOfAction axis;
  const bool withPennation = !options.axis.empty();
  if (withPennation) {
    axis = {{options.axis[0], options.axis[1], options.axis[2]},
            {options.axis[3], options.axis[4], options.axis[5]}};
    if (!(length(axis.to - axis.from) > 0)) {
      reportError("--axis", "the line of action needs two different points");
      return kExitFailed;
    }
  }
  int status = 0;
  std::vector<MuscleFile> files;
  files.reserve(options.files.size());  // rows point at the files
  for (const std::string& path : options.files) {
    MuscleFile file;
    std::string reason;
    if (!readMuscleFile(path, file, reason)) {
      reportError(path, reason);
      status = kExitFailed;
      continue;
    }
    if (file.endedEarly) reportError(path, "ends before its counts say; measured what it holds");
    files.push_back(std::move(file));
  }
  std::vector<FibreRow> rows;
  for (const MuscleFile& file : files) {
    const auto& heads = file.model->heads();
    const auto& frames = file.model->referencePoints();
    for (unsigned h = 0; h < heads.size(); ++h)
      for (unsigned l = 0; l < heads[h].size(); ++l)
        for (unsigned f = 0; f < heads[h][l].size(); ++f) {
          const Fibre& stored = heads[h][l][f];
          if (stored.empty()) continue;
          // the figures of one fibre are the same in either space; its angle to the line
          // of action is not, and the line is given in the space asked for
          Fibre fibre;
          fibre.reserve(stored.size());
          for (const Point3& p : stored)
            fibre.push_back(pointInSpace(options.space, frames[h][l], p));
          rows.push_back({&file, h, l, f, measureFibre(fibre, withPennation ? &axis : nullptr)});
        }
  }
  // the table may be the standard output itself; then it is all that is written there
  if (options.csv != "-") printSummary(rows, files, withPennation);
  std::fflush(stdout);
  if (!options.csv.empty() && !writeTable(rows, options.csv, withPennation)) status = kExitFailed;
  return status;
}
}  // namespace

void addMeasureCommand(CLI::App& program) {
  auto options = std::make_shared<MeasureOptions>();
  CLI::App* command = program.add_subcommand(
      "measure", "fibre lengths, straightness, curvature and pennation, summed up");
  command->footer(
      wrapText("Measures every fibre (points, path length, chord, straightness = chord / length, "
               "curvature = total turning angle / length, and with --axis the pennation angle) and "
               "prints count, mean, standard deviation, minimum and maximum per layer, head and "
               "muscle. Fibres of fewer than two points are counted but not measured."));
  command->add_option("FILE", options->files, "point files (.raw); many give one table")
      ->required();
  command
      ->add_option("--axis", options->axis,
                   "the line of action through two points, in the space of --space; gives "
                   "each fibre's pennation angle (0-90 degrees) between its chord and the line")
      ->expected(6)
      ->option_text("X1 Y1 Z1 X2 Y2 Z2");
  command
      ->add_option("--csv", options->csv,
                   "writes the table of fibres to OUT (- for standard "
                   "output, then instead of the summary)")
      ->option_text("OUT");
  addSpaceOption(*command, options->space);
  command->callback([options] { finishCommand(runMeasure(*options)); });
}
