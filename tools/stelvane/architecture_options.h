#pragma once
// the options the architecture figures share between measure and report: the line of
// action, the layers that trace an attachment, the point space; read into
// ArchitectureOptions and checked against each file.
#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "model/muscle_architecture.h"
#include "tools/stelvane/muscle_file.h"

// --axis: each coordinate within this many millimetres of the origin, the two points at
// least kMinAxisLength apart, so the line has a direction and no angle overflows
constexpr double kMaxCoordinateMm = 1e6, kMinAxisLength = 0.001;

struct ArchitectureArguments {
  std::vector<double> axis;
  std::vector<std::string> surfaces;  // END=HEAD[:LAYER]
  PointSpace space = PointSpace::stored;
};

void addArchitectureOptions(CLI::App& command, ArchitectureArguments& arguments);

// false, reported as "stelvane: --option: reason", when an argument makes no sense
bool architectureOptions(const ArchitectureArguments& arguments, ArchitectureOptions& options);

// false, with the reason, when a named surface head or layer is not in the file
bool surfacesFitFile(const ArchitectureOptions& options, const DigitizerApplication& model,
                     std::string& reason);

MuscleArchitecture analyseFile(const MuscleFile& file, const ArchitectureOptions& options);
