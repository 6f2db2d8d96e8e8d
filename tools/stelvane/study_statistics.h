#pragma once
// a study across specimens: each specimen's value of each figure per muscle, head and
// region (the mean over that part's fibres, its mass, volume, PCSA), then per muscle name,
// head and region the statistics over the specimens' values: n, mean +- SD, median
// (range). fibres are never pooled across specimens. a specimen without a figure (n/a)
// is counted out, and the n/a count says so.
#include <string>
#include <vector>

#include "tools/stelvane/study.h"

// one specimen's value of one figure for one part of its muscle
struct SpecimenValue {
  std::size_t muscle = 0;  // index into study.muscles
  std::string muscleName, head, region, measure;
  std::size_t fibres = 0;  // the part's measured fibres
  bool has = false;
  double value = 0;
  std::string na;      // why there is no value
  std::string source;  // where the value came from, when it says more than the figure
};

// per muscle, in the study's order: the muscle, its heads, their layers, the thirds
std::vector<SpecimenValue> specimenValues(const Study& study);

// a measure's name in words with its unit, as the page shows it ("FBL (mm)" for fbl_mm);
// the tables keep the machine's name
std::string measureWords(const std::string& measure);

struct AcrossSpecimens {
  std::string muscleName, head, region, measure;
  std::size_t n = 0, na = 0;
  Spread spread;                             // over the specimens that have the figure
  std::vector<const SpecimenValue*> values;  // every specimen's, n/a ones too
};
std::vector<AcrossSpecimens> acrossSpecimens(const std::vector<SpecimenValue>& values);

// the figures a specimen's file and row give: the normalised lengths, and the volumes and
// PCSA from them (after studyMuscle)
void normaliseStudyMuscle(MuscleStudy& m, double optimalUm);

// specimens.csv (one row per specimen x muscle x head x region x measure, the table's free
// columns at the end) and across_specimens.csv; false, reported, when one cannot be written
bool writeSpecimenTables(const Study& study, const std::string& folder);
