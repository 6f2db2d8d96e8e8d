// stelvane report FILE... -o study.html: the study as one self-contained page (3-D views,
// histograms, regional tables, surfaces, volume and PCSA, check findings, provenance, and a
// summary across muscles), and with --csv DIR the same numbers as tables.
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "tools/stelvane/architecture_options.h"
#include "tools/stelvane/command_line.h"
#include "tools/stelvane/commands.h"
#include "tools/stelvane/mass_options.h"
#include "tools/stelvane/output_file.h"
#include "tools/stelvane/input_labels.h"
#include "tools/stelvane/study.h"
#include "tools/stelvane/study_page.h"
#include "tools/stelvane/study_tables.h"

namespace {
struct ReportOptions {
  std::vector<std::string> files;
  ArchitectureArguments architecture;
  MassArguments masses;
  std::string page, csv;
  std::vector<std::string> labels;
};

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
  for (const std::string& w : words) all += (all.empty() ? "" : " ") + w;
  return all.empty() ? "none" : all;
}

// every option that changes a number, as given, and the constants the figures rest on
std::vector<std::pair<std::string, std::string>> settingsOf(const ReportOptions& o) {
  const ArchitectureArguments& a = o.architecture;
  std::vector<std::string> axis, masses;
  for (double v : a.axis) axis.push_back(fixed3(v));
  for (double v : o.masses.masses) masses.push_back(fixed3(v));
  const char* space = a.space == SpaceChoice::arm      ? "arm"
                      : a.space == SpaceChoice::stored ? "stored"
                                                       : "auto";
  return {{"stelvane", SV_VERSION},
          {"space", space},
          {"axis", joinedWords(axis)},
          {"surface", joinedWords(a.surfaces)},
          {"mass_g", joinedWords(masses)},
          {"head_mass_g", joinedWords(o.masses.headMasses)},
          {"density_g_per_cm3", fixed3(o.masses.density)},
          {"volume_estimate",
           "alpha shape of the fibres' points (the smallest alpha holding "
           "every point in one solid), from at most " +
               std::to_string(kAlphaShapePoints) + " points; the convex hull beside it"},
          {"plate_angle_deg", fixed3(kPlateAngle)},
          {"same_landmarks_mm", fixed3(kSameLandmarks)},
          {"few_fibres", std::to_string(kFewFibres)},
          {"methods", kFiguresPage}};
}

int runReport(const ReportOptions& options) {
  ArchitectureOptions architecture;
  MassOptions masses;
  std::vector<std::string> labels;
  if (!architectureOptions(options.architecture, architecture) ||
      !massOptions(options.masses, options.files.size(), masses) ||
      !inputLabels(options.files, options.labels, labels))
    return kExitFailed;
  if (options.page.empty() && options.csv.empty()) {
    reportError("report", "nothing to write: give -o PAGE.html, --csv DIR or both");
    return kExitFailed;
  }
  int status = 0;
  Study study;
  study.hasAxis = architecture.hasAxis;
  study.settings = settingsOf(options);
  study.density = masses.density;
  study.version = SV_VERSION;
  study.date = today();
  study.muscles.reserve(options.files.size());
  std::vector<double> muscleGrams;
  std::vector<std::vector<double>> headGrams;
  for (std::size_t i = 0; i < options.files.size(); ++i) {
    const std::string& path = options.files[i];
    MuscleStudy m;
    m.label = labels[i];
    std::string reason;
    double grams = 0;
    std::vector<double> perHead;
    if (!readMuscleFile(path, m.file, reason) ||
        !surfacesFitFile(architecture, *m.file.model, reason) ||
        !massesOfFile(masses, i, *m.file.model, grams, perHead, reason)) {
      reportError(path, reason);
      status = kExitFailed;
      continue;
    }
    if (m.file.endedEarly) reportError(path, "ends before its counts say; reported what it holds");
    study.muscles.push_back(std::move(m));
    muscleGrams.push_back(grams);
    headGrams.push_back(perHead);
  }
  if (study.muscles.empty()) return kExitFailed;
  // refused before the work, not after it: a page over one of its own inputs, say
  if (!options.page.empty() && !outputAllowed(options.page)) return kExitFailed;
  for (std::size_t i = 0; i < study.muscles.size(); ++i)
    studyMuscle(study.muscles[i], architecture, options.architecture.space, muscleGrams[i],
                headGrams[i], masses.density);
  std::vector<std::string> undrawn;
  if (!options.page.empty() &&
      !writeOutput(options.page, [&](TextOutput& out) { undrawn = writeStudyPage(study, out); }))
    status = kExitFailed;
  // the page is written with what could be drawn; the run still fails, so nobody takes it
  // for whole
  for (const std::string& what : undrawn) reportError(options.page, what);
  if (!undrawn.empty()) status = kExitFailed;
  if (!options.csv.empty() && !writeStudyTables(study, options.csv)) status = kExitFailed;
  return status;
}
}  // namespace

void addReportCommand(CLI::App& program) {
  auto options = std::make_shared<ReportOptions>();
  CLI::App* command = program.add_subcommand(
      "report", "the study as one self-contained HTML page, and its numbers as tables");
  command->footer(wrapText(
      "Writes one HTML page that opens offline in any browser: per muscle a 3-D view of its "
      "fibres coloured by bundle length or pennation, histograms per head, the regional "
      "table (muscle, heads, layers superficial to deep, thirds along --axis; n, median "
      "(min-max), mean +- SD; fewer than 25 fibres flagged), the attachment surfaces, volume "
      "and PCSA (from --mass or --head-mass, else the alpha shape's estimate, the convex "
      "hull's beside it), the check findings, the file's SHA-256 and every setting; across "
      "muscles a summary table and plots side by side. A figure that cannot be computed "
      "honestly is n/a with the reason. --csv DIR writes fibres.csv, regions.csv, "
      "volumes.csv, surfaces.csv and settings.json with the page's numbers. Methods and "
      "sources: " +
      std::string(kFiguresPage) + "."));
  command->add_option("FILE", options->files, "point files (.raw), one muscle each")->required();
  command->add_option("-o,--output", options->page, "the page to write (- for standard output)")
      ->option_text("PAGE.html");
  command->add_option("--csv", options->csv, "a folder for the tables (made when missing)")
      ->option_text("DIR");
  addArchitectureOptions(*command, options->architecture);
  addMassOptions(*command, options->masses);
  addLabelOption(*command, options->labels);
  command->callback([options] { finishCommand(runReport(*options)); });
}
