#pragma once
// a study: the muscles of one report, each with its architecture, regions, volume and PCSA,
// surfaces, check findings and provenance; and the texts both the page and the tables
// show, made once so the two agree to the digit.
#include <string>
#include <vector>

#include "figures/muscle_architecture.h"
#include "figures/muscle_volume.h"
#include "tools/stelvane/architecture_options.h"
#include "tools/stelvane/muscle_file.h"
#include "tools/stelvane/study_inputs.h"

struct MuscleStudy {
  MuscleFile file;
  std::string label;  // the specimen's name on the page: --label, else the file's name
  std::string sha256;
  FileSpace space;  // the space its figures are in, and why
  MuscleArchitecture architecture;
  std::vector<Region> regions;
  std::vector<PartVolume> volumes;  // the muscle, then each head of fibres
  std::vector<std::string> findings;
  Specimen specimen;  // whose muscle it is, and what was weighed and measured
};

struct Study {
  std::vector<MuscleStudy> muscles;
  bool hasAxis = false;
  double density = kMuscleDensity;
  std::string version, date;
  StudySpecimens specimens;
  // every option that changes a number, as given: name, value (the page and settings.json)
  std::vector<std::pair<std::string, std::string>> settings;
};

// analyses one file read; masses in grams, 0 where none was given
void studyMuscle(MuscleStudy& m, const ArchitectureOptions& options, SpaceChoice space,
                 double muscleGrams, const std::vector<double>& headGrams, double density);

// numbers as both outputs write them: three decimals; n/a for one that overflowed
std::string fixed3(double v);
std::string regionLabel(const MuscleStudy& m, const Region& r);
std::string regionKindName(RegionKind kind);
std::string volumeLabel(const MuscleStudy& m, const PartVolume& v);
