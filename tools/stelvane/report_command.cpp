// stelvane report FILE... -o study.html: the study as one self-contained page (3-D views,
// histograms, regional tables, surfaces, volume and PCSA, check findings, provenance, and a
// summary across muscles), and with --csv DIR the same numbers as tables.
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tools/stelvane/architecture_options.h"
#include "tools/stelvane/command_line.h"
#include "tools/stelvane/commands.h"
#include "tools/stelvane/input_labels.h"
#include "tools/stelvane/mass_options.h"
#include "tools/stelvane/output_file.h"
#include "tools/stelvane/stored_axis.h"
#include "tools/stelvane/study.h"
#include "tools/stelvane/study_page.h"
#include "tools/stelvane/study_statistics.h"
#include "tools/stelvane/study_tables.h"

namespace {
// what CLI11 fills for the report command: the input files, the raw option groups, the page and
// CSV destinations (either may be empty, not both) and any labels the user gave
struct ReportOptions {
  std::vector<std::string> files;
  ArchitectureArguments architecture;
  MassArguments masses;
  StudyArguments study;
  std::string page, csv;
  std::vector<std::string> labels;
};

// local time to the minute with the zone's abbreviation, stamped on the page as when the report
// was made
std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char s[64];
  std::strftime(s, sizeof s, "%Y-%m-%d %H:%M %Z", &local);
  return s;
}

std::string joinedWords(const std::vector<std::string>& words) {
  std::string all;
  // words joined by single spaces; an empty list reads "none", so no setting is shown blank
  for (const std::string& w : words) all += (all.empty() ? "" : " ") + w;
  return all.empty() ? "none" : all;
}

// every option that changes a number, as given, and the constants the figures rest on
std::vector<std::pair<std::string, std::string>> settingsOf(const ReportOptions& o) {
  const ArchitectureArguments& a = o.architecture;
  std::vector<std::string> axis, masses;
  for (double v : a.axis) axis.push_back(fixed3(v));
  for (double v : o.masses.masses) masses.push_back(fixed3(v));
  // any SpaceChoice other than arm and stored is shown as auto
  const char* space = a.space == SpaceChoice::arm      ? "arm"
                      : a.space == SpaceChoice::stored ? "stored"
                                                       : "auto";
  // each pair is a setting's name and its text: numbers through fixed3, and an empty study table,
  // an empty list or a sarcomere length of zero or less read "none"
  return {{"stelvane", SV_VERSION},
          {"space", space},
          {"axis", joinedWords(axis)},
          {"surface", joinedWords(a.surfaces)},
          {"mass_g", joinedWords(masses)},
          {"head_mass_g", joinedWords(o.masses.headMasses)},
          {"density_g_per_cm3", fixed3(o.masses.density)},
          {"study_table", o.study.table.empty() ? "none" : o.study.table},
          {"sarcomere_um", o.study.sarcomere > 0 ? fixed3(o.study.sarcomere) : "none"},
          {"optimal_sarcomere_um", fixed3(o.study.optimal)},
          {"volume_estimate",
           "alpha shape of the fibres' points (the smallest alpha holding "
           "every point in one solid), from at most " +
               std::to_string(kAlphaShapePoints) + " points; the convex hull beside it"},
          {"plate_angle_deg", fixed3(kPlateAngle)},
          {"same_landmarks_mm", fixed3(kSameLandmarks)},
          {"few_fibres", std::to_string(kFewFibres)},
          {"methods", kFiguresPage}};
}

// a table's rows go by the specimen they name (with the muscle where a specimen has
// several), not by file names that recovery files share; kept only when all differ
void tableLabels(const std::vector<Specimen>& specimens, std::vector<std::string>& labels) {
  std::vector<std::string> named;
  std::set<std::string> seen, bySpecimen;
  // table rows count by their specimen name, other inputs by path; if the set is as large as the
  // list, no specimen repeats
  for (const Specimen& s : specimens) bySpecimen.insert(s.fromTable ? s.row.specimen : s.path);
  const bool specimenAlone = bySpecimen.size() == specimens.size();
  for (std::size_t i = 0; i < specimens.size(); ++i) {
    const Specimen& s = specimens[i];
    std::string label = labels[i];
    // when a specimen repeats, its muscle is added: rows A/X and A/Y become "A X" and "A Y"; a row
    // with no muscle keeps the bare specimen name
    if (s.fromTable && !s.row.specimen.empty())
      label = specimenAlone || s.row.muscle.empty() ? s.row.specimen
                                                    : s.row.specimen + " " + s.row.muscle;
    // one duplicate abandons the whole change and leaves labels as inputLabels made them
    if (!seen.insert(label).second) return;
    named.push_back(label);
  }
  // replaced only here, once every label is known to differ
  labels = named;
}

int runReport(const ReportOptions& options) {
  ArchitectureOptions architecture;
  MassOptions masses;
  // both option groups are checked before any file is read; massOptions is given the number of
  // files
  if (!architectureOptions(options.architecture, architecture) ||
      !massOptions(options.masses, options.files.size(), masses))
    return kExitFailed;
  // with neither a page nor a CSV folder the run would read and compute for nothing
  if (options.page.empty() && options.csv.empty()) {
    reportError("report", "nothing to write: give -o PAGE.html, --csv DIR or both");
    return kExitFailed;
  }
  int status = 0;
  Study study;
  std::vector<Specimen> specimens;
  // a failure here ends the run before any label or file is read
  if (!specimenInputs(options.study, options.files, specimens, study.specimens)) return kExitFailed;
  // one label per specimen (the table's rows, then the files named), never two alike
  std::vector<std::string> paths, labels;
  for (const Specimen& s : specimens) paths.push_back(s.path);
  if (!inputLabels(paths, options.labels, labels)) return kExitFailed;
  // labels the user gave are kept as they are; only the automatic ones may be replaced by the
  // table's names
  if (options.labels.empty()) tableLabels(specimens, labels);
  study.hasAxis = architecture.hasAxis;
  study.settings = settingsOf(options);
  study.density = masses.density;
  study.version = SV_VERSION;
  study.date = today();
  std::vector<SpecimenFile> read;
  bool allRead = true;
  // false ends the run; a file that could not be read only sets allRead, and the report goes on
  // with the files that were
  if (!readSpecimenFiles(specimens, options.study, masses, architecture, study.specimens,
                         "reported what it holds", read, allRead))
    return kExitFailed;
  if (!allRead) status = kExitFailed;
  for (SpecimenFile& s : read) {
    MuscleStudy m;
    // s.input is the specimen's index, so each muscle gets the label made for its own input
    m.label = labels[s.input];
    m.file = std::move(s.file);
    m.specimen = std::move(s.specimen);
    study.muscles.push_back(std::move(m));
  }
  // with no file read there is nothing to report, and no page is written
  if (study.muscles.empty()) return kExitFailed;
  // refused before the work, not after it: a page over one of its own inputs, say
  if (!options.page.empty() && !outputAllowed(options.page)) return kExitFailed;
  for (MuscleStudy& m : study.muscles) {
    const SpecimenFigures& f = m.specimen.figures;
    // the stored line of action is read in the space the file is measured in
    ArchitectureOptions own = architecture;
    // the space is settled per file, from the option and the muscle, before optionsForFile derives
    // the rest of the file's options
    own.space = spaceOfFile(options.architecture.space, m.file.muscle).space;
    own = optionsForFile(own, m.file);
    // once any muscle has an axis the study keeps hasAxis set
    study.hasAxis = study.hasAxis || own.hasAxis;
    studyMuscle(m, own, options.architecture.space, f.muscleGrams, f.headGrams, f.density);
    // normalised against the optimal sarcomere length only after studyMuscle has filled the
    // muscle's figures
    normaliseStudyMuscle(m, options.study.optimal);
  }
  std::vector<std::string> undrawn;
  // undrawn is filled inside the writer; if writeOutput refuses the path or the write fails, it
  // stays as it was
  if (!options.page.empty() &&
      !writeOutput(options.page, [&](TextOutput& out) { undrawn = writeStudyPage(study, out); }))
    status = kExitFailed;
  // the page is written with what could be drawn; the run still fails, so nobody takes it
  // for whole
  for (const std::string& what : undrawn) reportError(options.page, what);
  if (!undrawn.empty()) status = kExitFailed;
  // the tables are written even when the page failed, and a failure here also fails the run
  if (!options.csv.empty() && !writeStudyTables(study, options.csv)) status = kExitFailed;
  // 0 when everything was read, drawn and written, kExitFailed otherwise
  return status;
}
}  // namespace

void addReportCommand(CLI::App& program) {
  // shared, so the options outlive this function: the option bindings and the callback use them
  // after it returns
  auto options = std::make_shared<ReportOptions>();
  CLI::App* command = program.add_subcommand(
      "report", "the study as one self-contained HTML page, and its numbers as tables");
  command->footer(wrapText(
      "Writes one HTML page that opens offline in any browser: per muscle a 3-D view of its "
      "fibres coloured by bundle length or pennation, histograms per head, the regional "
      "table (muscle, heads, layers superficial to deep, thirds along --axis; n, median "
      "(min-max), mean +- SD; fewer than " +
      std::to_string(kFewFibres) +
      " fibres flagged), the attachment surfaces, volume "
      "and PCSA (from --mass or --head-mass, else the alpha shape's estimate, the convex "
      "hull's beside it), the check findings, the file's SHA-256 and every setting; across "
      "muscles a summary table and plots side by side. A figure that cannot be computed "
      "honestly is n/a with the reason. --csv DIR writes fibres.csv, regions.csv, "
      "volumes.csv, surfaces.csv and settings.json with the page's numbers. With --study "
      "the page gains the specimens and the statistics across them (n specimens, mean +- "
      "SD, median (range)), and --csv DIR also specimens.csv (one row per specimen, "
      "muscle, head, region and measure) and across_specimens.csv. Methods and "
      "sources: " +
      std::string(kFiguresPage) + "."));
  command->add_option("FILE", options->files, "point files (.raw), one muscle each");
  command->add_option("-o,--output", options->page, "the page to write (- for standard output)")
      ->option_text("PAGE.html");
  command->add_option("--csv", options->csv, "a folder for the tables (made when missing)")
      ->option_text("DIR");
  addArchitectureOptions(*command, options->architecture);
  addMassOptions(*command, options->masses);
  addStudyOptions(*command, options->study);
  addLabelOption(*command, options->labels);
  // the callback runs once the command is parsed, and finishCommand receives the report's exit
  // status
  command->callback([options] { finishCommand(runReport(*options)); });
}
