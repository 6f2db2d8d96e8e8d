#pragma once
// the specimens of measure and report: the rows of a study table (--study), then the files
// named on the command line, each with its masses, density and sarcomere lengths, and the
// options that go with them (--study, --sarcomere, --optimal-sarcomere).
#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "figures/muscle_architecture.h"
#include "tools/stelvane/architecture_options.h"
#include "tools/stelvane/mass_options.h"
#include "tools/stelvane/muscle_file.h"
#include "tools/stelvane/study_table.h"

struct StudyArguments {
  std::string table;
  double sarcomere = 0;  // --sarcomere: for every file whose row gives none
  double optimal = kOptimalSarcomereUm;
  const CLI::Option* density = nullptr;  // --density, to see whether it was given
};

// after addMassOptions: --study, --sarcomere, --optimal-sarcomere
void addStudyOptions(CLI::App& command, StudyArguments& arguments);

// the file's name without its folder and ".raw": a specimen's name when nothing names it
std::string fileStem(const std::string& path);

struct Specimen {
  std::string path;
  StudyRow row;  // a file named on the command line: its specimen is its name, no more
  bool fromTable = false;
  std::size_t fileIndex = 0;  // its place among the command line's files (for --mass)
  SpecimenFigures figures;    // once the file is read
  // each measured fibre's bundle length at the optimal sarcomere length (NaN: none known)
  std::vector<double> normalisedLength;
  std::size_t unnormalised = 0;          // fibres without a sarcomere length, in a muscle with some
  double optimal = kOptimalSarcomereUm;  // the lengths' sarcomere length once normalised
};

// what every specimen of one run shares
struct StudySpecimens {
  bool fromTable = false;
  std::string table;  // its path
  std::vector<std::string> freeColumns;
  double optimalSarcomere = kOptimalSarcomereUm;
};

// the table's rows, then the files named; false, reported, when the table is refused or
// there is no file at all
bool specimenInputs(const StudyArguments& arguments, const std::vector<std::string>& files,
                    std::vector<Specimen>& specimens, StudySpecimens& shared);

// the masses, density and sarcomere lengths of a specimen whose file was read into muscle;
// false, with the reason, when they name a head or layer the file has not
bool resolveSpecimen(Specimen& s, const StudyArguments& arguments, const MassOptions& masses,
                     const Muscle& muscle, std::string& reason);

// a specimen whose point file was read and whose figures resolve
struct SpecimenFile {
  std::size_t input = 0;  // its place among the inputs (for its label)
  Specimen specimen;
  MuscleFile file;
};

// reads every input's point file, checks the surfaces --surface names against it and
// resolves its masses, density and sarcomere lengths; one that fails is reported, left out
// and makes `allRead` false. a file cut short says "ends before its counts say; `kept`".
// false, reported, when a study table's fault refuses the run before anything is written:
// a row that failed, or one specimen and side with two files of the same muscle
bool readSpecimenFiles(std::vector<Specimen>& inputs, const StudyArguments& arguments,
                       const MassOptions& masses, const ArchitectureOptions& architecture,
                       const StudySpecimens& shared, const std::string& kept,
                       std::vector<SpecimenFile>& read, bool& allRead);

// "stelvane: TABLE: row N: file F: reason" for a table's row, else "stelvane: FILE: reason"
void reportSpecimenError(const Specimen& s, const StudySpecimens& shared,
                         const std::string& reason);

// the figures of the muscle analysed: the normalised lengths, and the architecture whose
// fibre lengths the PCSA takes (the normalised ones where known)
MuscleArchitecture normaliseSpecimen(Specimen& s, const MuscleArchitecture& m, double optimalUm);

// false, reported, when one specimen and side of a table has two files of the same muscle
bool specimensDistinct(const std::vector<std::pair<const Specimen*, const Muscle*>>& read,
                       const StudySpecimens& shared);

// "specimen S1 (left), muscle M; density ...; sarcomere ..." for a table's row or a
// muscle with sarcomere lengths, else ""
std::string specimenSummary(const Specimen& s, const Muscle& muscle);

// the name a muscle goes by across specimens: the table's, else the file's
std::string specimenMuscle(const Specimen& s, const Muscle& muscle);
