#pragma once
// the masses weighed after dissection, shared by measure and report: --mass (one per file,
// in the files' order), --head-mass for a head weighed on its own, --density. read into
// MassOptions, then resolved against each file's heads.
#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "figures/muscle_architecture.h"
#include "model/muscle/muscle.h"

// the ranges a mass (g) and a density (g/cm3) must lie in: wide enough for a mouse's
// smallest muscle and a whale's largest, narrow enough that no volume or PCSA overflows
constexpr double kMinGrams = 1e-6, kMaxGrams = 1e6;
constexpr double kMinDensity = 0.5, kMaxDensity = 3;

struct MassArguments {
  std::vector<double> masses;
  std::vector<std::string> headMasses;  // [FILE:]HEAD=GRAMS
  double density = kMuscleDensity;
};

struct HeadMass {
  std::size_t file = 0;  // counted from 0, in the order the files were given
  std::string head;      // a number counted from 1, or the head's name
  double grams = 0;
};

struct MassOptions {
  std::vector<double> masses;  // one per file, or none
  std::vector<HeadMass> headMasses;
  double density = kMuscleDensity;
};

void addMassOptions(CLI::App& command, MassArguments& arguments);

// false, reported as "stelvane: --option: reason", when the masses do not fit the files
bool massOptions(const MassArguments& arguments, std::size_t files, MassOptions& options);

// the masses of file `file` (0 for none): the muscle's, and per head; false, with the
// reason, when a --head-mass names a head the file does not have
bool massesOfFile(const MassOptions& options, std::size_t file, const Muscle& muscle,
                  double& muscleGrams, std::vector<double>& headGrams, std::string& reason);
