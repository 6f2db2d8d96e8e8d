#pragma once
// the options the architecture figures share between measure and report: the line of
// action, the layers that trace an attachment, the point space; read into
// ArchitectureOptions and checked against each file.
#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "figures/muscle_architecture.h"
#include "tools/stelvane/muscle_file.h"

// --axis: each coordinate within this many millimetres of the origin, the two points at
// least kMinAxisLength apart, so the line has a direction and no angle overflows
constexpr double kMaxCoordinateMm = 1e6, kMinAxisLength = 0.001;

// --space auto (the default) measures each file in the arm's axes, unless the specimen was
// moved between its layers (the same landmarks touched elsewhere): then in the landmarks'
// frame, as stored
enum class SpaceChoice { automatic, stored, arm };

struct ArchitectureArguments {
  std::vector<double> axis;
  std::vector<std::string> surfaces;  // END=HEAD[:LAYER]
  SpaceChoice space = SpaceChoice::automatic;
};

// the installed formulas' page, cited by --help and the report
constexpr const char* kFiguresPage = "/usr/share/doc/stelvane/ARCHITECTURE-FIGURES.md";

void addArchitectureOptions(CLI::App& command, ArchitectureArguments& arguments);

// false, reported as "stelvane: --option: reason", when an argument makes no sense
bool architectureOptions(const ArchitectureArguments& arguments, ArchitectureOptions& options);

// the space one file is measured in, and why ("asked for", or auto's reason)
struct FileSpace {
  PointSpace space = PointSpace::arm;
  std::string why;
};
FileSpace spaceOfFile(SpaceChoice choice, const Muscle& muscle);
const char* spaceName(PointSpace space);

// false, with the reason, when a named surface head or layer is not in the file
bool surfacesFitFile(const ArchitectureOptions& options, const Muscle& muscle, std::string& reason);

// analysed in the file's space (options.space is set to it)
MuscleArchitecture analyseFile(const MuscleFile& file, ArchitectureOptions options,
                               const FileSpace& space);
