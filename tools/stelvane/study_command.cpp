// stelvane study init FILE... -o study.csv: a study table to fill in, one row per point
// file, with a column for each head's mass and sarcomere length the files' heads call for.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/csv_row.h"
#include "files/file_io.h"
#include "files/muscle_folder.h"
#include "tools/stelvane/command_line.h"
#include "tools/stelvane/commands.h"
#include "tools/stelvane/muscle_file.h"
#include "tools/stelvane/output_file.h"
#include "tools/stelvane/study_inputs.h"

namespace {
// Filled by the parser. The default table is study.csv; a table of "-" skips the exists check,
// keeps the file paths as given and prints no closing message.
struct InitOptions {
  std::vector<std::string> files;
  std::string table = "study.csv";
  bool force = false;
};

// One row as it is collected. specimen stays empty until every file is read, because the guess
// depends on whether any two files share a stem.
struct Listed {
  std::string file, specimen, muscle;
};

// the file as the table names it: relative to the table's folder
std::string fromTable(const std::string& file, const std::string& table) {
  namespace fs = std::filesystem;
  // With "-" there is no table folder, so the path stays as given.
  if (table == "-") return file;
  std::error_code error;
  // Both paths are made absolute before the relative one is taken: a table out/study.csv and a
  // file out/a/m.raw give "a/m.raw". An error or an empty result keeps the path as given.
  const fs::path folder = fs::absolute(fs::path(table), error).parent_path();
  const fs::path relative = fs::absolute(fs::path(file), error).lexically_relative(folder);
  return error || relative.empty() ? file : relative.generic_string();
}

// a first guess at the specimen a file belongs to: files of different names are named by
// them; recovery files all share one, so then the folder they are in, and above the
// digitiser's muscle folder the one that holds it (a body's muscles share it)
std::string specimenGuess(const std::string& path, const std::string& muscle, bool byName) {
  namespace fs = std::filesystem;
  // When every stem is distinct, the stem alone names the specimen.
  if (byName) return fileStem(path);
  std::error_code error;
  fs::path folder = fs::absolute(fs::path(path), error).parent_path();
  // Steps up one folder only when the file's folder is the one muscleFolder names for this muscle
  // and its parent is not the root, so /s/body1/FOLDER/m.raw gives "body1".
  if (folder.filename() == muscleFolder(muscle) && folder.has_parent_path() &&
      folder.parent_path() != folder.root_path())
    folder = folder.parent_path();
  const std::string name = folder.filename().string();
  // A path error or a folder without a name falls back to the stem.
  return error || name.empty() ? fileStem(path) : name;
}

int runInit(const InitOptions& options) {
  // An existing table is refused unless --force is given, so a filled-in table is not lost; "-" is
  // never checked.
  if (options.table != "-" && !options.force && fileExists(options.table.c_str())) {
    reportError(options.table, "is there already (a table filled in?); --force writes over it");
    return kExitFailed;
  }
  std::vector<Listed> rows;
  std::vector<std::string> heads;  // every head name (or number) of any file, first seen first
  // A file that fails is reported and the loop goes on, so every failure shows, but if any file
  // failed no table is written.
  int status = 0;
  for (const std::string& path : options.files) {
    MuscleFile file;
    std::string reason;
    if (!readMuscleFile(path, file, reason)) {
      reportError(path, reason);
      status = kExitFailed;
      continue;
    }
    const Muscle& muscle = file.muscle;
    for (unsigned h = 0; h < muscle.heads.size(); ++h) {
      const std::string& name = muscle.heads[h].name;
      // A head with no name, or with a ':' in it, is numbered from 1 instead, because ':' already
      // joins the column name to the head. For example, an unnamed second head gives
      // head_mass_g:2.
      const std::string head =
          name.empty() || name.find(':') != std::string::npos ? std::to_string(h + 1) : name;
      // Only muscles with more than one head add head columns, and a head already seen in an
      // earlier file adds none.
      if (muscle.heads.size() > 1 && std::find(heads.begin(), heads.end(), head) == heads.end())
        heads.push_back(head);
    }
    rows.push_back({path, "", muscle.name});
  }
  if (status != 0) return status;
  std::vector<std::string> stems;
  for (const Listed& r : rows) stems.push_back(fileStem(r.file));
  std::sort(stems.begin(), stems.end());
  // After the sort, equal stems sit next to each other, so byName holds exactly when no two files
  // share a stem.
  const bool byName = std::adjacent_find(stems.begin(), stems.end()) == stems.end();
  for (Listed& r : rows) {
    // The specimen is guessed from the path as given, before the path is rewritten relative to the
    // table.
    r.specimen = specimenGuess(r.file, r.muscle, byName);
    r.file = fromTable(r.file, options.table);
  }
  // The columns are: the fixed ones, a mass per head, fixation and density, the muscle's sarcomere
  // length, a sarcomere length per head, then the free columns.
  std::vector<std::string> header{"file", "specimen", "side", "muscle", "mass_g"};
  for (const std::string& h : heads) header.push_back("head_mass_g:" + h);
  header.insert(header.end(), {"fixation", "density_g_cm3", "sarcomere_um"});
  for (const std::string& h : heads) header.push_back("sarcomere_um:" + h);
  header.insert(header.end(), {"age", "sex", "notes"});
  const bool written = writeOutput(options.table, [&](TextOutput& out) {
    writeCsvRow(out, header);
    for (const Listed& r : rows) {
      // Only file, specimen and muscle are filled. side and every later cell are padded empty to
      // the header's width, which the reader takes as not measured.
      std::vector<std::string> cells{r.file, r.specimen, "", r.muscle};
      cells.resize(header.size());
      writeCsvRow(out, cells);
    }
  });
  if (!written) return kExitFailed;
  if (options.table != "-")
    std::fprintf(stderr,
                 "stelvane: wrote %s: fill in the specimen, side, masses (g), fixation or "
                 "density (g/cm3) and sarcomere lengths (µm) it asks for; empty cells are "
                 "not measured. Then: stelvane report --study %s -o study.html --csv tables\n",
                 options.table.c_str(), options.table.c_str());
  return 0;
}
}  // namespace

void addStudyCommand(CLI::App& program) {
  // Shared ownership keeps the options alive for the callback, which runs after parsing has filled
  // them.
  auto options = std::make_shared<InitOptions>();
  CLI::App* study = program.add_subcommand("study", "the study table: one row per point file");
  // Exactly one subcommand is required, so a bare "study" is refused by the parser.
  study->require_subcommand(1);
  CLI::App* init = study->add_subcommand("init", "writes a study table to fill in");
  init->footer(wrapText(
      "Writes a CSV table with one row per FILE (relative to the table's folder) and the "
      "columns report --study and measure --study read: file, specimen (to begin with the "
      "file's name, or its folder's when the files share a name, the one above the muscle's "
      "folder for the digitiser's recovery files), side (left or right), muscle (the file's muscle "
      "name), mass_g, "
      "head_mass_g:HEAD for each head of the files, fixation (fresh or formaldehyde), "
      "density_g_cm3 (wins over the fixation's), sarcomere_um for the muscle and "
      "sarcomere_um:HEAD (or HEAD:LAYER) for a head, and free columns (age, sex, notes; add "
      "any) that the outputs carry along. Open it in a spreadsheet, fill it in, save it as "
      "CSV (UTF-8)."));
  init->add_option("FILE", options->files, "point files (.raw), one row each")->required();
  init->add_option("-o,--output", options->table, "the table to write (default study.csv)")
      ->option_text("TABLE.csv");
  init->add_flag("--force", options->force, "write over a table that is already there");
  // runInit's exit status goes to finishCommand.
  init->callback([options] { finishCommand(runInit(*options)); });
}
