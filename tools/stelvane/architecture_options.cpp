/*
 * Turns the architecture arguments that measure and report share into ArchitectureOptions, and
 * settles the point space of each file. addArchitectureOptions registers --axis, --surface and
 * --space into ArchitectureArguments. architectureOptions then checks and converts them: the six
 * numbers become two points, and each END=HEAD[:LAYER] becomes a zero-based SurfaceLayer. Per
 * file, surfacesFitFile checks those indices against the file, spaceOfFile picks the space, and
 * analyseFile runs the analysis in it.
 */
#include "tools/stelvane/architecture_options.h"

#include <cstdlib>

#include "tools/stelvane/command_line.h"
#include "tools/stelvane/number_range.h"
#include "tools/stelvane/space_option.h"

namespace {
// "proximal=2" or "distal=1:3", heads and layers counted from 1
bool parseSurface(const std::string& text, SurfaceLayer& s) {
  // The text is split at the first '='. "distal=1:3" gives end distal, head 0 and layer 2;
  // "proximal=2" gives head 1 and layer -1, the whole head.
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
  // No digits, or a head outside 1 to 1000000, is refused; the bound keeps the conversion to
  // unsigned in range.
  if (after == p || head < 1 || head > 1000000) return false;
  s.head = unsigned(head - 1);
  s.layer = -1;
  if (*after == '\0') return true;
  if (*after != ':') return false;
  p = after + 1;
  const long layer = std::strtol(p, &after, 10);
  // The layer must run to the end of the text, so "distal=1:3x" is refused.
  if (after == p || *after != '\0' || layer < 1 || layer > 1000000) return false;
  s.layer = int(layer - 1);
  return true;
}
}  // namespace

void addArchitectureOptions(CLI::App& command, ArchitectureArguments& arguments) {
  // Exactly six numbers, each checked against the coordinate range; the minimum distance is
  // checked later, by architectureOptions.
  command
      .add_option("--axis", arguments.axis,
                  "the line of action through two points, in the space measured (arm: the "
                  "arm's axes, x forward, z up, as `stelvane arm` and the virtual arm's "
                  "`where` show the tip): each fibre's pennation angle (0-90 degrees) "
                  "between its chord and the line; the end nearer the first point is "
                  "proximal, and the muscle is cut in thirds along it (each coordinate " +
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
  command
      .add_option_function<std::string>(
          "--space",
          [&arguments](const std::string& name) {
            // The IsMember check admits only auto, stored or arm, so the last branch takes "auto".
            arguments.space = name == "arm"      ? SpaceChoice::arm
                              : name == "stored" ? SpaceChoice::stored
                                                 : SpaceChoice::automatic;
          },
          "auto (the default): the arm's axes (x forward, z up, as the arm's readout shows "
          "the tip), unless every layer was framed on the same landmarks and the specimen "
          "moved between them: then as stored. stored: each layer in its reference frame; "
          "whole-muscle and whole-head figures (hull, volume, PCSA, surfaces and angles, "
          "thirds) across layers on different landmarks are then n/a with the reason, while "
          "per-layer figures stay. arm: where the arm measured each point")
      ->check(CLI::IsMember({"auto", "stored", "arm"}))
      ->option_text("auto|stored|arm");
}

bool architectureOptions(const ArchitectureArguments& arguments, ArchitectureOptions& options) {
  // An empty axis means --axis was not given; when given, expected(6) means it holds six numbers.
  options.hasAxis = !arguments.axis.empty();
  if (options.hasAxis) {
    const auto& a = arguments.axis;
    options.axis = {{a[0], a[1], a[2]}, {a[3], a[4], a[5]}};
    // Written as a negated >=, so a NaN length is refused too. Points 0.0005 mm apart fail.
    if (!(length(options.axis.to - options.axis.from) >= kMinAxisLength)) {
      reportError("--axis",
                  "the line of action needs two different points, at least 0.001 mm "
                  "apart");
      return false;
    }
  }
  // The first malformed --surface ends the reading with an error.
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

bool surfacesFitFile(const ArchitectureOptions& options, const Muscle& muscle,
                     std::string& reason) {
  for (const SurfaceLayer& s : options.surfaces) {
    // Heads are zero-based here, and the message counts from 1: head index 2 in a file with 2
    // heads reads "names head 3, but the file has 2".
    if (s.head >= muscle.heads.size()) {
      reason = "--surface names head " + std::to_string(s.head + 1) + ", but the file has " +
               std::to_string(muscle.heads.size());
      return false;
    }
    // Layer -1 stands for the whole head, so it has no layer to check.
    if (s.layer >= 0 && unsigned(s.layer) >= layerCount(muscle, s.head)) {
      reason = "--surface names layer " + std::to_string(s.layer + 1) + " of head " +
               std::to_string(s.head + 1) + ", which has " +
               std::to_string(layerCount(muscle, s.head));
      return false;
    }
  }
  return true;
}

const char* spaceName(PointSpace space) { return space == PointSpace::arm ? "arm" : "stored"; }

FileSpace spaceOfFile(SpaceChoice choice, const Muscle& muscle) {
  // An explicit --space wins, and the reason says it was asked for.
  if (choice != SpaceChoice::automatic) {
    const PointSpace space = choice == SpaceChoice::arm ? PointSpace::arm : PointSpace::stored;
    return {space, "asked for (--space " + std::string(spaceName(space)) + ")"};
  }
  const std::vector<Head>& heads = muscle.heads;
  bool moved = false, other = false;
  // Each pair of layers, across all heads, is compared once: k starts at h, and within the same
  // head j starts after l.
  for (unsigned h = 0; h < heads.size(); ++h)
    for (unsigned l = 0; l < heads[h].layers.size(); ++l)
      for (unsigned k = h; k < heads.size(); ++k)
        for (unsigned j = k == h ? l + 1 : 0; j < heads[k].layers.size(); ++j) {
          const FrameRelation r = frameRelation(heads[h].layers[l].frame, heads[k].layers[j].frame);
          moved = moved || r == FrameRelation::moved;
          other = other || r == FrameRelation::other;
        }
  // Stored only when some pair moved and no pair is on other landmarks. In a mix (layers 1 and 2
  // moved, layer 3 on other landmarks) the arm's axes are used.
  if (moved && !other)
    return {PointSpace::stored,
            "auto: the specimen was moved between layers (the same landmarks touched "
            "elsewhere), so the landmarks' frame"};
  if (moved)
    return {PointSpace::arm,
            "auto: the arm's axes, as some layers were framed on other landmarks (though "
            "others on the same landmarks elsewhere)"};
  return {PointSpace::arm,
          other ? "auto: the layers' frames differ, so the arm's axes" : "auto: the arm's axes"};
}

MuscleArchitecture analyseFile(const MuscleFile& file, ArchitectureOptions options,
                               const FileSpace& space) {
  // options is a copy, so setting the space leaves the caller's options as they were.
  options.space = space.space;
  return analyseMuscle(file.muscle, options);
}
