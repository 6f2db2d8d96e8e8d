/*
 * Gathers the specimens that measure and report work on, and checks them. specimenInputs lists the
 * study table's rows first, then the command-line files. readSpecimenFiles reads each file, checks
 * its surfaces and resolves its figures through resolveSpecimen; any that fail are reported and
 * dropped. For a table run, specimensDistinct then refuses a repeated specimen, side and muscle.
 * After analysis, normaliseSpecimen rescales fibre lengths and specimenSummary describes what was
 * done.
 */
#include "tools/stelvane/study_inputs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "files/path_parts.h"
#include "tools/stelvane/command_line.h"
#include "tools/stelvane/muscle_file.h"
#include "tools/stelvane/number_range.h"

std::string fileStem(const std::string& path) {
  // Only a lower-case ".raw" is cut, and only after at least one other character: "m.raw" gives
  // "m", while ".raw" and "m.RAW" stay whole.
  std::string name = fileNameOf(path);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".raw") == 0)
    name.resize(name.size() - 4);
  return name;
}

void addStudyOptions(CLI::App& command, StudyArguments& arguments) {
  command
      .add_option("--study", arguments.table,
                  "the study table (CSV, a row per point file: file, specimen, side, masses, "
                  "density or fixation, sarcomere lengths, free columns; see 'stelvane study "
                  "init'): its files, relative to its folder, come before any FILE")
      ->option_text("TABLE.csv");
  command
      .add_option("--sarcomere", arguments.sarcomere,
                  "sarcomere length measured in the fibres, µm, for every file whose table row "
                  "gives none: lengths normalised to --optimal-sarcomere, and the PCSA from them")
      ->check(numberRange(kMinSarcomereUm, kMaxSarcomereUm, "µm"))
      ->option_text("UM");
  command
      .add_option("--optimal-sarcomere", arguments.optimal,
                  "the optimal sarcomere length lengths are normalised to, µm (default 2.7, "
                  "human skeletal muscle)")
      ->check(numberRange(kMinSarcomereUm, kMaxSarcomereUm, "µm"))
      ->option_text("UM");
  // --density is looked up rather than added, so addMassOptions must run first; without it the
  // pointer is null.
  arguments.density = command.get_option_no_throw("--density");
}

bool specimenInputs(const StudyArguments& arguments, const std::vector<std::string>& files,
                    std::vector<Specimen>& specimens, StudySpecimens& shared) {
  specimens.clear();
  // The optimal length is recorded even when no table is given.
  shared.optimalSarcomere = arguments.optimal;
  if (!arguments.table.empty()) {
    StudyTable table;
    if (!readStudyTable(arguments.table, table)) return false;
    shared.fromTable = true;
    shared.table = arguments.table;
    shared.freeColumns = table.freeColumns;
    // Rows are moved out of the local table, which is discarded when this block ends.
    for (StudyRow& row : table.rows) {
      Specimen s;
      s.path = row.path;
      s.fromTable = true;
      s.row = std::move(row);
      specimens.push_back(std::move(s));
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    Specimen s;
    s.path = files[i];
    s.fileIndex = i;
    // A named file gets a row of its own, named by its stem, with one empty cell per free column
    // so it lines up with the table's rows.
    s.row.file = files[i];
    s.row.specimen = fileStem(files[i]);
    s.row.free.assign(shared.freeColumns.size(), "");
    specimens.push_back(std::move(s));
  }
  if (specimens.empty()) {
    reportError("FILE", "no point file: name them, or give a study table with --study");
    return false;
  }
  return true;
}

bool resolveSpecimen(Specimen& s, const StudyArguments& arguments, const MassOptions& masses,
                     const Muscle& muscle, std::string& reason) {
  // --density counts as given only when the option exists and appeared at least once.
  const bool densityGiven = arguments.density && arguments.density->count() > 0;
  if (!specimenFigures(s.row, muscle, masses.density, densityGiven, s.figures, reason))
    return false;
  // Masses from the mass options apply only to command-line files, found by fileIndex; a table row
  // carries its own.
  if (!s.fromTable && !massesOfFile(masses, s.fileIndex, muscle, s.figures.muscleGrams,
                                    s.figures.headGrams, reason))
    return false;
  // --sarcomere (0 when not given) fills in only when no sarcomere length came from the row.
  if (!s.figures.sarcomeres.any()) s.figures.sarcomeres.muscle = arguments.sarcomere;
  return true;
}

bool readSpecimenFiles(std::vector<Specimen>& inputs, const StudyArguments& arguments,
                       const MassOptions& masses, const ArchitectureOptions& architecture,
                       const StudySpecimens& shared, const std::string& kept,
                       std::vector<SpecimenFile>& read, bool& allRead) {
  read.clear();
  read.reserve(inputs.size());
  allRead = true;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    // Each input is moved into its SpecimenFile, which leaves inputs moved-from; i keeps the
    // input's place even after earlier inputs fail.
    SpecimenFile s{i, std::move(inputs[i]), {}};
    std::string reason;
    // The checks run in order and stop at the first failure, whose reason is reported.
    if (!readMuscleFile(s.specimen.path, s.file, reason) ||
        !surfacesFitFile(architecture, s.file.muscle, reason) ||
        !resolveSpecimen(s.specimen, arguments, masses, s.file.muscle, reason)) {
      reportSpecimenError(s.specimen, shared, reason);
      allRead = false;
      continue;
    }
    // A file cut short is kept, with a warning that ends in `kept`.
    if (s.file.endedEarly) reportError(s.specimen.path, "ends before its counts say; " + kept);
    read.push_back(std::move(s));
  }
  // Without a table, a failed file does not refuse the run: true comes back while allRead may be
  // false.
  if (!shared.fromTable) return true;
  std::vector<std::pair<const Specimen*, const Muscle*>> pairs;
  for (const SpecimenFile& s : read) pairs.push_back({&s.specimen, &s.file.muscle});
  // If any row failed, the && stops here and false comes back without the duplicate check running.
  return allRead && specimensDistinct(pairs, shared);
}

void reportSpecimenError(const Specimen& s, const StudySpecimens& shared,
                         const std::string& reason) {
  if (s.fromTable)
    reportError(shared.table, "row " + std::to_string(s.row.row) + ": file " +
                                  printableName(s.row.file) + ": " + reason);
  else
    reportError(s.path, reason);
}

MuscleArchitecture normaliseSpecimen(Specimen& s, const MuscleArchitecture& m, double optimalUm) {
  // Every fibre starts as NaN, and only fibres whose head and layer have a positive sarcomere
  // length get a normalised length.
  s.normalisedLength.assign(m.fibres.size(), NAN);
  s.unnormalised = 0;
  s.optimal = optimalUm;
  // With no sarcomere length at all, the architecture comes back as it is and unnormalised stays
  // 0.
  if (!s.figures.sarcomeres.any()) return m;
  MuscleArchitecture n = normalisedArchitecture(m, s.figures.sarcomeres, optimalUm, s.unnormalised);
  for (std::size_t i = 0; i < m.fibres.size(); ++i)
    if (s.figures.sarcomeres.of(m.fibres[i].head, m.fibres[i].layer) > 0)
      s.normalisedLength[i] = n.fibres[i].length;
  return n;
}

std::string specimenMuscle(const Specimen& s, const Muscle& muscle) {
  return s.row.muscle.empty() ? muscleLabel(muscle) : s.row.muscle;
}

std::string specimenSummary(const Specimen& s, const Muscle& muscle) {
  const SarcomereLengths& ls = s.figures.sarcomeres;
  // A command-line file without sarcomere lengths gets no summary.
  if (!s.fromTable && !ls.any()) return "";
  char density[160];
  std::snprintf(density, sizeof density, "density %.3f g/cm3 (%s)", s.figures.density,
                s.figures.densityFrom.c_str());
  std::string text = "specimen " + printableName(s.row.specimen) +
                     (s.row.side.empty() ? "" : " (" + s.row.side + ")") + ", muscle " +
                     printableName(specimenMuscle(s, muscle)) + "; " + density;
  if (!ls.any()) return text + "; no sarcomere length: lengths as digitised";
  char sarcomere[160];
  // A single figure is printed only when the muscle-wide length is the only one set; any per-head
  // or per-layer length gives the general wording.
  if (ls.muscle > 0 && ls.heads.empty() && ls.layers.empty())
    std::snprintf(sarcomere, sizeof sarcomere, "; sarcomere %.3f um", ls.muscle);
  else
    std::snprintf(sarcomere, sizeof sarcomere, "; sarcomere lengths by head or layer");
  text += sarcomere;
  char normal[160];
  std::snprintf(normal, sizeof normal, ": FBL normalised to %.3f um, and the PCSA from it",
                s.optimal);
  text += normal;
  // The count comes from normalisedArchitecture, and it is said only when some fibres were left
  // unnormalised.
  if (s.unnormalised > 0)
    text += " (" + std::to_string(s.unnormalised) +
            " fibres without a sarcomere length keep their length)";
  return text;
}

bool specimensDistinct(const std::vector<std::pair<const Specimen*, const Muscle*>>& read,
                       const StudySpecimens& shared) {
  // The key is specimen, side and muscle; the value is the row that first used it, which the error
  // names.
  std::map<std::string, std::size_t> seen;
  bool ok = true;
  for (const auto& [s, file] : read) {
    // Command-line files are never compared; only table rows can clash.
    if (!s->fromTable) continue;
    const std::string muscle = specimenMuscle(*s, *file);
    const auto [at, fresh] =
        seen.emplace(s->row.specimen + '\x1f' + s->row.side + '\x1f' + muscle, s->row.row);
    if (fresh) continue;
    reportError(shared.table, "row " + std::to_string(s->row.row) + ": specimen " +
                                  printableName(s->row.specimen) +
                                  (s->row.side.empty() ? "" : " (" + s->row.side + ")") +
                                  " has muscle " + printableName(muscle) + " already in row " +
                                  std::to_string(at->second));
    // Checking goes on, so every repeated row is reported, not just the first.
    ok = false;
  }
  return ok;
}
