/*
 * Reads the study table, one CSV row per point file, into a StudyTable, and resolves one row
 * against a muscle file's heads. The header row is turned into a list of column kinds, which
 * TableReader then uses to parse each data row's cells into a StudyRow. After that it checks the
 * row's file on disk and catches the same file listed twice by device and inode. A fault is
 * reported with its row and clears the reader's ok flag, but reading goes on, so one run reports
 * every fault in the table. specimenFigures runs later, once a file's heads are known, and turns a
 * row's head names or numbers into head indices and picks the density.
 */
#include "tools/stelvane/study_table.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "figures/fixation_density.h"
#include "figures/sarcomere_length.h"
#include "files/csv_reader.h"
#include "tools/stelvane/command_line.h"
#include "tools/stelvane/mass_options.h"
#include "tools/stelvane/muscle_file.h"
#include "tools/stelvane/number_range.h"

namespace {
enum class TableColumn {
  file,
  specimen,
  side,
  muscle,
  mass,
  headMass,
  density,
  fixation,
  sarcomere,
  free
};

// A header's parsed meaning: head is set only for head_mass_g: and sarcomere_um: columns, and
// layer stays 0 unless a sarcomere column names one.
struct TableColumnKind {
  TableColumn kind = TableColumn::free;
  std::string head;    // head_mass_g:HEAD, sarcomere_um:HEAD[:LAYER]
  unsigned layer = 0;  // from 1
};

// Strips spaces and tabs at both ends ("  a b\t" gives "a b"); text of blanks alone gives "".
std::string trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// a whole number from 1, all of the text
bool counting(const std::string& text, unsigned& n) {
  // Digits only, so no sign, blank or point; at most six of them, so strtoul stays far inside
  // unsigned. "0" writes 0 into n and still returns false.
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  n = unsigned(std::strtoul(text.c_str(), nullptr, 10));
  return n >= 1;
}

// the column a header names; false, with the reason, for a known column spelt wrong
bool columnOf(const std::string& header, TableColumnKind& c, std::string& reason) {
  // Header names match whatever their case and surrounding blanks, so " Mass_G " is mass_g.
  const std::string h = lower(trimmed(header));
  static const std::map<std::string, TableColumn> plain = {
      {"file", TableColumn::file},         {"specimen", TableColumn::specimen},
      {"side", TableColumn::side},         {"muscle", TableColumn::muscle},
      {"mass_g", TableColumn::mass},       {"density_g_cm3", TableColumn::density},
      {"fixation", TableColumn::fixation}, {"sarcomere_um", TableColumn::sarcomere}};
  const auto p = plain.find(h);
  if (p != plain.end()) {
    c.kind = p->second;
    return true;
  }
  // The prefix is tested on the lowered name, but the head is cut from the header as written;
  // lowering keeps the length, so the same offset works for both.
  for (const auto& [prefix, kind] :
       {std::pair<std::string, TableColumn>{"head_mass_g:", TableColumn::headMass},
        {"sarcomere_um:", TableColumn::sarcomere}}) {
    if (h.compare(0, prefix.size(), prefix) != 0) continue;
    c.kind = kind;
    // the head as written (a name keeps its case); a layer after a last colon
    std::string rest = trimmed(trimmed(header).substr(prefix.size()));
    // Only the text after the last colon can be a layer: "sarcomere_um:Long:2" gives head "Long",
    // layer 2. "sarcomere_um:Long:x" gives head "Long:x", and "sarcomere_um:2" gives head "2".
    const std::size_t colon = rest.rfind(':');
    if (kind == TableColumn::sarcomere && colon != std::string::npos &&
        counting(trimmed(rest.substr(colon + 1)), c.layer))
      rest = trimmed(rest.substr(0, colon));
    c.head = rest;
    // The kind is already set when this fails, so the caller still keeps the column in its place
    // and the cells stay lined up with the header.
    if (c.head.empty()) {
      reason = "column \"" + printableName(header) + "\" names no head (" + prefix + "HEAD)";
      return false;
    }
    return true;
  }
  // Any other name is a free column, kept and carried out as it stands.
  c.kind = TableColumn::free;
  return true;
}

// a finite number within the range the option of the same figure takes, all of the text;
// the reason when not
bool inRange(const std::string& text, const char* what, double low, double high, const char* unit,
             double& v, std::string& reason) {
  if (numberInRange(text, low, high, v)) return true;
  reason = std::string(what) + " \"" + printableName(text) + "\" is not a number " +
           rangeText(low, high, unit);
  // A comma in the text is the usual sign of a decimal comma, so the reason adds a hint.
  if (text.find(',') != std::string::npos) reason += " (write the decimal mark as a point)";
  return false;
}

// State shared by the header and every row: columns holds one kind per header field, in order, and
// folder is where relative file names are resolved.
struct TableReader {
  StudyTable& table;
  std::string folder;
  std::vector<TableColumnKind> columns;
  bool ok = true;

  void fault(std::size_t row, const std::string& reason) {
    reportError(table.path, "row " + std::to_string(row) + ": " + reason);
    ok = false;
  }
  bool header(const CsvRow& row);
  void cell(StudyRow& r, const TableColumnKind& c, const std::string& value);
  void fileOf(StudyRow& r);
};

// Each header field gets a column, even a faulty one, so that field c of every row maps to
// columns[c].
bool TableReader::header(const CsvRow& row) {
  bool file = false, specimen = false;
  std::map<std::string, std::size_t> seen;
  for (const std::string& name : row.fields) {
    TableColumnKind c;
    std::string reason;
    if (!columnOf(name, c, reason)) fault(row.number, reason);
    if (c.kind == TableColumn::file) file = true;
    if (c.kind == TableColumn::specimen) specimen = true;
    if (c.kind == TableColumn::free) table.freeColumns.push_back(trimmed(name));
    const std::string key = lower(trimmed(name));
    // seen counts each lowered, trimmed name, and only the second copy is reported, so three
    // copies give one fault. Blank header names are never counted as duplicates.
    if (!key.empty() && seen[key]++ == 1)
      fault(row.number, "column \"" + printableName(name) + "\" is there twice");
    columns.push_back(c);
  }
  // A single field that holds ';' means the spreadsheet saved with semicolons, which is reported
  // instead of the missing-column fault. When both columns are missing, the fault names "file".
  if (row.fields.size() == 1 && row.fields[0].find(';') != std::string::npos)
    fault(row.number, "the columns are separated by ';': save the table as comma-separated CSV");
  else if (!file || !specimen)
    fault(row.number,
          std::string("the header row has no \"") + (file ? "specimen" : "file") + "\" column");
  return ok;
}

// Cells are trimmed before parsing, but free cells keep the raw text.
void TableReader::cell(StudyRow& r, const TableColumnKind& c, const std::string& raw) {
  const std::string v = trimmed(raw);
  std::string reason;
  double x = 0;
  switch (c.kind) {
    case TableColumn::file: r.file = v; break;
    case TableColumn::specimen: r.specimen = v; break;
    case TableColumn::muscle: r.muscle = v; break;
    case TableColumn::side: {
      const std::string s = lower(v);
      // The side is accepted in any case as l, left, r or right and stored as "left" or "right".
      if (s == "l" || s == "left")
        r.side = "left";
      else if (s == "r" || s == "right")
        r.side = "right";
      else if (!s.empty())
        fault(r.row, "side \"" + printableName(v) + "\" is not left, right or empty");
      break;
    }
    case TableColumn::fixation: r.fixation = v; break;
    case TableColumn::mass:
    case TableColumn::headMass:
    case TableColumn::density:
    case TableColumn::sarcomere: {
      // An empty numeric cell leaves the field at 0, which the rest of the code reads as not
      // given.
      if (v.empty()) break;  // not weighed or not measured
      const char* what = c.kind == TableColumn::density     ? "density"
                         : c.kind == TableColumn::sarcomere ? "sarcomere length"
                                                            : "mass";
      const bool inside = c.kind == TableColumn::density
                              ? inRange(v, what, kMinDensity, kMaxDensity, "g/cm3", x, reason)
                          : c.kind == TableColumn::sarcomere
                              ? inRange(v, what, kMinSarcomereUm, kMaxSarcomereUm, "µm", x, reason)
                              : inRange(v, what, kMinGrams, kMaxGrams, "g", x, reason);
      // A value out of range is not stored, so the field keeps 0.
      if (!inside) return fault(r.row, reason);
      if (c.kind == TableColumn::mass) r.massGrams = x;
      if (c.kind == TableColumn::headMass) r.headMasses.push_back({c.head, x});
      if (c.kind == TableColumn::density) r.density = x;
      // A sarcomere column with no head is the muscle's own. With a head it goes into the list,
      // with layer 0 meaning the whole head.
      if (c.kind == TableColumn::sarcomere && c.head.empty()) r.sarcomere = x;
      if (c.kind == TableColumn::sarcomere && !c.head.empty())
        r.sarcomeres.push_back({c.head, c.layer, x});
      break;
    }
    case TableColumn::free: r.free.push_back(raw); break;
  }
}

// With no file name nothing else is checked. A missing specimen is reported, but the file is still
// looked at, so both faults show.
void TableReader::fileOf(StudyRow& r) {
  if (r.file.empty()) return fault(r.row, "no file");
  if (r.specimen.empty()) fault(r.row, "no specimen");
  // Absolute names and tables read from the working folder use the name as written; other names
  // are joined to the table's folder.
  r.path = r.file[0] == '/' || folder.empty() ? r.file : folder + "/" + r.file;
  struct stat st;
  if (stat(r.path.c_str(), &st) != 0)
    return fault(r.row, "file " + printableName(r.file) + ": " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return fault(r.row, "file " + printableName(r.file) + " is not a file");
  // The fixation is checked only when it would set the density: a row with density_g_cm3 may name
  // any fixation.
  if (!r.fixation.empty() && r.density == 0 && !fixationDensity(r.fixation))
    fault(r.row, "fixation \"" + printableName(r.fixation) + "\" has no known density: give " +
                     fixationNames() + ", or the density in density_g_cm3");
}
}  // namespace

bool readStudyTable(const std::string& path, StudyTable& table) {
  // The table is cleared first, so nothing from an earlier read survives a failure.
  table = StudyTable{};
  table.path = path;
  const CsvTable csv = readCsvFile(path);
  if (!csv.ok) {
    reportError(path,
                csv.badRow ? "row " + std::to_string(csv.badRow) + ": " + csv.reason : csv.reason);
    return false;
  }
  if (csv.rows.empty()) {
    reportError(path, "the table is empty: it needs a header row and a row per file");
    return false;
  }
  TableReader in{table, "", {}, true};
  const std::size_t slash = path.rfind('/');
  // The folder is the path up to its last slash, with "/" for a table at the root, and stays empty
  // for a bare file name.
  if (slash != std::string::npos) in.folder = slash == 0 ? "/" : path.substr(0, slash);
  if (!in.header(csv.rows[0])) return false;
  // Keyed by device and inode, so two names for one file (a link, "./a.csv" and "a.csv") collide.
  // The value is the first row that named it.
  std::map<std::pair<unsigned long long, unsigned long long>, std::size_t> files;
  for (std::size_t i = 1; i < csv.rows.size(); ++i) {
    const CsvRow& row = csv.rows[i];
    StudyRow r;
    r.row = row.number;
    if (row.fields.size() > in.columns.size())
      in.fault(r.row, std::to_string(row.fields.size()) + " fields, but the header names " +
                          std::to_string(in.columns.size()) + " columns");
    // Rows shorter than the header read the missing trailing cells as empty.
    for (std::size_t c = 0; c < in.columns.size(); ++c)
      in.cell(r, in.columns[c], c < row.fields.size() ? row.fields[c] : "");
    const bool before = in.ok;
    in.ok = true;
    in.fileOf(r);
    if (in.ok) {
      // the same file under two names is still the same file
      struct stat st;
      // The result is not checked because fileOf has just found the same path with stat.
      stat(r.path.c_str(), &st);
      const auto id = std::make_pair((unsigned long long)st.st_dev, (unsigned long long)st.st_ino);
      const auto [at, fresh] = files.emplace(id, r.row);
      if (!fresh)
        in.fault(r.row, "file " + printableName(r.file) + " is already in row " +
                            std::to_string(at->second));
    }
    in.ok = in.ok && before;
    // Rows with faults are kept too; the false return is what stops the caller.
    table.rows.push_back(std::move(r));
  }
  // Only a table that is otherwise sound gets this fault, so it is never piled onto others.
  if (in.ok && table.rows.empty()) {
    reportError(path, "the table has a header row but no file");
    return false;
  }
  return in.ok;
}

namespace {
// a head by its number from 1 or its name; headCount when the file has no such head
unsigned headOf(const Muscle& muscle, const std::string& head) {
  // A number wins over a name: "2" on a three-head file is index 1, but "5" there is looked up as
  // a name. The head count is returned as the not-found mark.
  const unsigned heads = unsigned(muscle.heads.size());
  unsigned n = 0;
  if (counting(head, n) && n <= heads) return n - 1;
  for (unsigned h = 0; h < heads; ++h)
    if (muscle.heads[h].name == head) return h;
  return heads;
}
}  // namespace

bool specimenFigures(const StudyRow& row, const Muscle& muscle, double density, bool densityGiven,
                     SpecimenFigures& f, std::string& reason) {
  f = SpecimenFigures{};
  f.muscleGrams = row.massGrams;
  // One mass per head, 0 when none is given. When two columns reach one head, by number and by
  // name, the later column wins.
  f.headGrams.assign(muscle.heads.size(), 0);
  const auto fault = [&](const std::string& why) {
    reason = why;
    return false;
  };
  for (const auto& [head, grams] : row.headMasses) {
    const unsigned h = headOf(muscle, head);
    if (h >= muscle.heads.size())
      return fault("head_mass_g:" + printableName(head) + " names a head the file has not");
    f.headGrams[h] = grams;
  }
  f.sarcomeres.muscle = row.sarcomere;
  for (const StudyRow::Sarcomere& s : row.sarcomeres) {
    const unsigned h = headOf(muscle, s.head);
    if (h >= muscle.heads.size())
      return fault("sarcomere_um:" + printableName(s.head) + " names a head the file has not");
    // Layer 0 sets the whole head's sarcomere length. Layers are stored from 0, so
    // sarcomere_um:1:2 goes to key {0, 1}.
    if (s.layer == 0) {
      f.sarcomeres.heads[h] = s.um;
    } else if (s.layer > layerCount(muscle, h)) {
      return fault("sarcomere_um:" + printableName(s.head) + ":" + std::to_string(s.layer) +
                   " names a layer head " + std::to_string(h + 1) + " has not");
    } else {
      f.sarcomeres.layers[{h, s.layer - 1}] = s.um;
    }
  }
  // the user's density wins: the row's own, then --density, then the fixation's
  const FixationDensity* fixed = fixationDensity(row.fixation);
  // Order of density: the row's density_g_cm3, then --density, then the fixation's, then the
  // default passed in. With no row density, no --density and a known fixation, the fixation's
  // value is used. With --density given, the fixation is ignored.
  f.density = density;
  f.densityFrom = densityGiven ? "--density" : "default: fresh (Mendez and Keys 1960)";
  if (row.density > 0) {
    f.density = row.density;
    f.densityFrom = "density_g_cm3";
  } else if (fixed && !densityGiven) {
    f.density = fixed->gramsPerCm3;
    f.densityFrom = std::string(fixed->name) + " (" + fixed->source + ")";
  }
  return true;
}
