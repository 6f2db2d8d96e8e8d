// stelvane info FILE...: the muscle, each head's layers, fibres and points, the totals and
// the bounding box, as short aligned text.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/stelvane/command_line.h"
#include "tools/stelvane/commands.h"
#include "tools/stelvane/muscle_file.h"
#include "tools/stelvane/space_option.h"

namespace {
// The files to describe and the space their bounding box is measured in.
struct InfoOptions {
  std::vector<std::string> files;
  PointSpace space = PointSpace::stored;
};

// One row of the table: a head's totals, or the sum over all heads.
struct Counts {
  std::size_t layers = 0, fibres = 0, points = 0;
};

// Low starts at +infinity and high at -infinity, so the first added point sets both. The empty
// flag tells "no points" apart from the inverted box that would otherwise remain.
struct Box {
  Point3 low{HUGE_VAL, HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  bool empty = true;
  void add(Point3 p) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    empty = false;
  }
};

// fibres count when they hold a point: the empty fibre a layer keeps open for the next
// trace is no fibre of the muscle
Counts countHead(const Head& head) {
  // Every layer counts, including one with no points; only empty fibres are left out.
  Counts c;
  c.layers = head.layers.size();
  for (const Layer& layer : head.layers)
    for (const Fibre& fibre : layer.fibres)
      if (!fibre.empty()) {
        ++c.fibres;
        c.points += fibre.size();
      }
  return c;
}

// Prints one file's description: the muscle's name, a table of layers, fibres and points per head
// with a total row, and the bounding box. Each point is first converted with its layer's frame, so
// the box is in the space asked for.
void describe(const MuscleFile& file, PointSpace space) {
  const Muscle& m = file.muscle;
  const std::vector<Head>& heads = m.heads;
  std::printf("%s\n  muscle  %s\n", file.path.c_str(), muscleLabel(m).c_str());

  std::vector<std::string> labels;
  std::vector<Counts> counts;
  Counts total;
  Box box;
  for (unsigned h = 0; h < heads.size(); ++h) {
    labels.push_back(std::to_string(h + 1) + "  " + headLabel(m, h));
    counts.push_back(countHead(heads[h]));
    total.layers += counts.back().layers;
    total.fibres += counts.back().fibres;
    total.points += counts.back().points;
    for (const Layer& layer : heads[h].layers)
      for (const Fibre& fibre : layer.fibres)
        for (const Point3& p : fibre) box.add(pointInSpace(space, layer.frame, p));
  }
  // The total is appended as the last row, so the same width and print loop handle it.
  labels.push_back("total");
  counts.push_back(total);

  // padded by characters, not bytes, so names with accents keep the columns straight
  std::size_t width = std::string("head").size();
  // The column starts at the width of "head", so the header never overflows. With labels "1  deep"
  // and "total", the width is 7 and "total" gets two spaces.
  for (const auto& label : labels) width = std::max(width, textWidth(label));
  const auto padded = [width](const std::string& label) {
    return label + std::string(width - textWidth(label), ' ');
  };
  std::printf("  %s  %6s  %6s  %8s\n", padded("head").c_str(), "layers", "fibres", "points");
  for (std::size_t i = 0; i < labels.size(); ++i)
    std::printf("  %s  %6zu  %6zu  %8zu\n", padded(labels[i]).c_str(), counts[i].layers,
                counts[i].fibres, counts[i].points);
  // Any space other than arm is named "as stored".
  const char* spaceName = space == PointSpace::arm ? "arm axes" : "as stored";
  if (box.empty) {
    std::printf("  bounding box: no points\n");
  } else {
    std::printf("  bounding box (mm, %s)\n", spaceName);
    const char* axes[3] = {"x", "y", "z"};
    const double low[3] = {box.low.x, box.low.y, box.low.z};
    const double high[3] = {box.high.x, box.high.y, box.high.z};
    for (int a = 0; a < 3; ++a)
      std::printf("    %s  %10.3f .. %10.3f  (%.3f)\n", axes[a], low[a], high[a], high[a] - low[a]);
  }
}

// An unreadable file is reported and skipped, and the rest are still described; any such failure
// makes the status kExitFailed. A blank line separates descriptions and comes only between files
// that were described.
int runInfo(const InfoOptions& options) {
  int status = 0;
  bool first = true;
  for (const std::string& path : options.files) {
    MuscleFile file;
    std::string reason;
    if (!readMuscleFile(path, file, reason)) {
      reportError(path, reason);
      status = kExitFailed;
      continue;
    }
    if (!first) std::printf("\n");
    first = false;
    describe(file, options.space);
    // An early end is reported after the description and does not change the status.
    if (file.endedEarly) reportError(path, "ends before its counts say; shown is what it holds");
  }
  // Flushes the descriptions before returning, so they are out before the status is handed on.
  std::fflush(stdout);
  return status;
}
}  // namespace

void addInfoCommand(CLI::App& program) {
  auto options = std::make_shared<InfoOptions>();
  CLI::App* command = program.add_subcommand(
      "info", "the muscle, its heads, layers, fibres and points, and its bounding box");
  command->footer(
      wrapText("For each file: the muscle, each head's layers, fibres and points, the totals "
               "and the bounding box in millimetres."));
  command->add_option("FILE", options->files, "point files (.raw)")->required();
  addSpaceOption(*command, options->space);
  command->callback([options] { finishCommand(runInfo(*options)); });
}
