#include "tools/stelvane/architecture_options.h"

#include <cstdlib>

#include "tools/stelvane/command_line.h"
#include "tools/stelvane/number_range.h"
#include "tools/stelvane/space_option.h"

namespace {
// "proximal=2" or "distal=1:3", heads and layers counted from 1
bool parseSurface(const std::string& text, SurfaceLayer& s) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) return false;
  const std::string end = text.substr(0, equals), place = text.substr(equals + 1);
  if (end == "proximal")
    s.end = FibreEnd::proximal;
  else if (end == "distal")
    s.end = FibreEnd::distal;
  else
    return false;
  const char* p = place.c_str();
  char* after = nullptr;
  const long head = std::strtol(p, &after, 10);
  if (after == p || head < 1 || head > 1000000) return false;
  s.head = unsigned(head - 1);
  s.layer = -1;
  if (*after == '\0') return true;
  if (*after != ':') return false;
  p = after + 1;
  const long layer = std::strtol(p, &after, 10);
  if (after == p || *after != '\0' || layer < 1 || layer > 1000000) return false;
  s.layer = int(layer - 1);
  return true;
}
}  // namespace

void addArchitectureOptions(CLI::App& command, ArchitectureArguments& arguments) {
  command
      .add_option("--axis", arguments.axis,
                  "the line of action through two points, in the space of --space: each "
                  "fibre's pennation angle (0-90 degrees) between its chord and the line; the "
                  "end nearer the first point is proximal, and the muscle is cut in thirds "
                  "along it (each coordinate " +
                      rangeText(-kMaxCoordinateMm, kMaxCoordinateMm, "mm") +
                      ", the points at least 0.001 mm apart)")
      ->expected(6)
      ->check(numberRange(-kMaxCoordinateMm, kMaxCoordinateMm, "mm"))
      ->option_text("X1 Y1 Z1 X2 Y2 Z2");
  command
      .add_option("--surface", arguments.surfaces,
                  "a head, or one layer of a head, whose strokes trace an end's attachment "
                  "(aponeurosis or tendon) instead of fibres: END is proximal or distal; a "
                  "layer serves its own head, a whole head every other head (repeatable)")
      ->option_text("END=HEAD[:LAYER]");
  addSpaceOption(command, arguments.space);
}

bool architectureOptions(const ArchitectureArguments& arguments, ArchitectureOptions& options) {
  options.space = arguments.space;
  options.hasAxis = !arguments.axis.empty();
  if (options.hasAxis) {
    const auto& a = arguments.axis;
    options.axis = {{a[0], a[1], a[2]}, {a[3], a[4], a[5]}};
    if (!(length(options.axis.to - options.axis.from) >= kMinAxisLength)) {
      reportError("--axis",
                  "the line of action needs two different points, at least 0.001 mm "
                  "apart");
      return false;
    }
  }
  for (const std::string& text : arguments.surfaces) {
    SurfaceLayer s;
    if (!parseSurface(text, s)) {
      reportError("--surface", "\"" + printableName(text) +
                                   "\" is not END=HEAD[:LAYER] (END proximal or distal, "
                                   "HEAD and LAYER counted from 1)");
      return false;
    }
    options.surfaces.push_back(s);
  }
  return true;
}

bool surfacesFitFile(const ArchitectureOptions& options, const DigitizerApplication& model,
                     std::string& reason) {
  for (const SurfaceLayer& s : options.surfaces) {
    if (s.head >= model.headCount()) {
      reason = "--surface names head " + std::to_string(s.head + 1) + ", but the file has " +
               std::to_string(model.headCount());
      return false;
    }
    if (s.layer >= 0 && unsigned(s.layer) >= model.layerCount(s.head)) {
      reason = "--surface names layer " + std::to_string(s.layer + 1) + " of head " +
               std::to_string(s.head + 1) + ", which has " +
               std::to_string(model.layerCount(s.head));
      return false;
    }
  }
  return true;
}

MuscleArchitecture analyseFile(const MuscleFile& file, const ArchitectureOptions& options) {
  return analyseMuscle(file.model->heads(), file.model->referencePoints(), options);
}
