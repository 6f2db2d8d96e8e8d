// stelvane report/measure --study: a dozen phantom specimens of known architecture through a
// study table (as a spreadsheet saves it), checked figure by figure in the tidy CSV, in the
// statistics across specimens and on the page in headless Chromium; every fault of a table
// refused with its row before anything is written; study init's table read back.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <sstream>

#include "figures/muscle_architecture.h"
#include "tests/stelvane/headless_page.h"
#include "tests/stelvane/point_file_text.h"
#include "tests/stelvane/stelvane_run.h"
#include "tests/support/phantom_muscles.h"
#include "tests/support/temp_dir.h"

namespace {
constexpr double kDeg = kPhantomPi / 180;

// a unipennate block whose every fibre is depth / sin(theta) long
void writeBlock(const std::string& path, const std::string& name, double theta, double depth) {
  std::mt19937 random(7);
  TestLayer layer;
  layer.fibres = digitiseHead(unipennate(theta, depth, 4, 4), random, 1e-7);
  writeFile(path, rawText({name, {{"belly", {layer}}}}));
}

struct Phantom {
  std::string specimen, fixation;
  double theta, depth, grams, density, sarcomere;  // 0: the cell is left empty
  double fbl() const { return depth / std::sin(theta * kDeg); }
  double usedDensity() const {
    return density > 0 ? density : fixation == "formalin" ? 1.112 : 1.056;
  }
  double normalised() const { return sarcomere > 0 ? fbl() * 2.7 / sarcomere : NAN; }
};

// twelve specimens; the first is the block whose FBL of 29.238 mm at 3.0 µm is 26.314 mm
std::vector<Phantom> dozen() {
  std::vector<Phantom> p;
  for (int i = 0; i < 12; ++i)
    p.push_back({"S" + std::to_string(i + 1), i % 2 ? "formalin" : "fresh", 20.0 + 2 * i,
                 10.0 + 0.5 * i, 5.0 + i, 0, 2.5 + 0.05 * i});
  p[0].sarcomere = 3.0;
  p[5].density = 1.07;  // the user's density wins over the fixation's
  p[7].sarcomere = 0;   // not measured: counted out of the normalised figures
  p[9].grams = 0;       // not weighed
  return p;
}

// the table as a spreadsheet saves it: a byte-order mark, CR LF, quoted cells
std::string studyTable(const std::vector<Phantom>& phantoms) {
  std::string t =
      "\xEF\xBB\xBF"
      "file,specimen,side,mass_g,fixation,density_g_cm3,sarcomere_um,age,notes\r\n";
  const auto cell = [](double v) {
    if (v <= 0) return std::string();
    std::ostringstream s;
    s << v;
    return s.str();
  };
  for (std::size_t i = 0; i < phantoms.size(); ++i) {
    const Phantom& p = phantoms[i];
    t += "muscles/" + p.specimen + ".raw," + p.specimen + "," + (i % 2 ? "L" : "right") + "," +
         cell(p.grams) + "," + p.fixation + "," + cell(p.density) + "," + cell(p.sarcomere) + "," +
         std::to_string(40 + i) + ",\"dissected, " + std::to_string(i + 1) + "\"\r\n";
  }
  return t + ",,,,,,,,\r\n";  // a spreadsheet's empty last row
}

void writeStudy(const TempDir& dir, const std::vector<Phantom>& phantoms) {
  runProgram({"/bin/mkdir", "-p", dir.file("muscles")});
  for (const Phantom& p : phantoms)
    writeBlock(dir.file("muscles/" + p.specimen + ".raw"), "block", p.theta, p.depth);
  writeFile(dir.file("study.csv"), studyTable(phantoms));
}

// the tidy table read by Python's csv module (and by pandas, pivoted without reshaping) as
// "specimen|head|region|measure|value|n_a|source|age|notes" lines
const char* const kTidy = R"(
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1] + '/specimens.csv', newline='')))
for r in rows:
    print('|'.join(r[k] for k in ('specimen', 'side', 'head', 'region', 'measure', 'value', 'n_a', 'source', 'age', 'notes')))
import pandas
frame = pandas.read_csv(sys.argv[1] + '/specimens.csv')
wide = frame[(frame['head'] == 'all') & (frame['region'] == 'all')].pivot(index='specimen', columns='measure', values='value')
print('pandas', len(wide), wide['fbl_mm'].count())
)";

std::map<std::string, std::vector<std::string>> tidyRows(const TempDir& dir) {
  const ProgramResult r = python(kTidy, {dir.file("t")});
  EXPECT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::vector<std::string>> rows;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    std::istringstream parts(line);
    for (std::string c; std::getline(parts, c, '|');) cells.push_back(c);
    if (line.rfind("pandas ", 0) == 0) rows["pandas"] = {line};
    if (cells.size() >= 5)
      rows[cells[0] + " " + cells[2] + " " + cells[3] + " " + cells[4]] = cells;
  }
  return rows;
}
}  // namespace

TEST(StelvaneStudy, ADozenSpecimensGiveTheirKnownFiguresInTheTidyTableAndAcrossThem) {
  TempDir dir;
  const std::vector<Phantom> phantoms = dozen();
  writeStudy(dir, phantoms);
  const ProgramResult r = stelvane({"report", "--study", dir.file("study.csv"), "-o",
                                    dir.file("s.html"), "--csv", dir.file("t")});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = tidyRows(dir);
  // pandas pivots it straight into one row per specimen, a column per measure
  ASSERT_TRUE(rows.count("pandas"));
  EXPECT_EQ(rows.at("pandas")[0], "pandas 12 12");
  const auto value = [&](const Phantom& p, const std::string& measure) {
    const auto at = rows.find(p.specimen + " all all " + measure);
    return at == rows.end() || at->second[5].empty() ? NAN : std::stod(at->second[5]);
  };
  EXPECT_NEAR(value(phantoms[0], "fbl_normalised_mm"), 26.314, 0.0011);
  std::vector<double> normalised;
  for (const Phantom& p : phantoms) {
    SCOPED_TRACE(p.specimen);
    EXPECT_NEAR(value(p, "fbl_mm"), p.fbl(), 0.002);
    EXPECT_NEAR(value(p, "density_g_cm3"), p.usedDensity(), 0.0005);
    if (p.sarcomere > 0) {
      EXPECT_NEAR(value(p, "fbl_normalised_mm"), p.normalised(), 0.002);
      normalised.push_back(p.normalised());
    } else {
      EXPECT_EQ(rows.at(p.specimen + " all all fbl_normalised_mm")[6], "no sarcomere length");
    }
    const double length = p.sarcomere > 0 ? p.normalised() : p.fbl();
    if (p.grams > 0) {
      const double volume = p.grams / p.usedDensity() * 1000;
      EXPECT_NEAR(value(p, "mass_g"), p.grams, 0.0005);
      EXPECT_NEAR(value(p, "volume_mm3"), volume, 0.0005);
      // the PCSA from the normalised length where the sarcomere was measured
      EXPECT_NEAR(value(p, "pcsa_mm2"), volume / length, volume / length * 1e-4);
    } else {
      EXPECT_EQ(rows.at(p.specimen + " all all mass_g")[6], "not weighed");
    }
    // the free columns carried along, a quoted comma kept
    const auto& any = rows.at(p.specimen + " all all fbl_mm");
    EXPECT_EQ(any[9], "dissected, " + p.specimen.substr(1));
  }
  EXPECT_EQ(rows.at("S6 all all density_g_cm3")[7], "density_g_cm3");
  EXPECT_EQ(rows.at("S2 all all density_g_cm3")[7], "formaldehyde (Ward and Lieber 2005)");
  EXPECT_EQ(rows.at("S2 all all fbl_mm")[1], "left");

  // across specimens: the normalised FBL of 11, one counted out
  const ProgramResult across = python(R"(
import csv, sys
for r in csv.DictReader(open(sys.argv[1] + '/across_specimens.csv', newline='')):
    if r['head'] == 'all' and r['region'] == 'all' and r['measure'] in ('fbl_normalised_mm', 'mass_g'):
        print(r['measure'], r['n'], r['n_a'], r['mean'], r['sd'], r['median'], r['min'], r['max'])
)",
                                      {dir.file("t")});
  Spread want = spreadOf(normalised);
  char line[256];
  std::snprintf(line, sizeof line, "fbl_normalised_mm 11 1 %.3f %.3f %.3f %.3f %.3f", want.mean,
                want.sd, want.median, want.low, want.high);
  EXPECT_TRUE(contains(across.out, line)) << across.out << "\nwant " << line;
  EXPECT_TRUE(contains(across.out, "mass_g 11 1 ")) << across.out;

  // the page: every plot of the view drawn, the same statistics shown
  const ProgramResult shown = browsePage(dir.file("s.html"), dir);
  const std::string root = rootElement(shown);
  EXPECT_FALSE(contains(root, "data-errors")) << root;
  EXPECT_TRUE(contains(root, "data-specimen-plots=\"6\"")) << root;
  EXPECT_TRUE(contains(root, "data-specimen-drawn=\"6\"")) << root;
  char cell[256];
  std::snprintf(cell, sizeof cell,
                "<td>normalised FBL (mm)</td><td>11 <span class=\"note\">(1 n/a: no "
                "sarcomere length)</span></td><td>%.3f ± %.3f</td><td>%.3f (%.3f–%.3f)</td>",
                want.mean, want.sd, want.median, want.low, want.high);
  EXPECT_TRUE(contains(shown.out, cell)) << cell;
}

// each fault refused with its row and reason, before any output is written
TEST(StelvaneStudy, ATablesFaultsAreRefusedWithTheirRowAndNothingIsWritten) {
  TempDir dir;
  writeBlock(dir.file("a.raw"), "block", 20, 10);
  writeBlock(dir.file("b.raw"), "block", 25, 10);
  const std::string header = "file,specimen,side,mass_g,fixation,sarcomere_um\n";
  const struct {
    std::string table;
    const char* error;
  } cases[] = {
      {header + "a.raw,S1,,5,,\nmissing.raw,S2,,5,,\n",
       "row 3: file missing.raw: No such file or directory"},
      {header + "a.raw,S1,up,5,,\n", "row 2: side \"up\" is not left, right or empty"},
      {header + "a.raw,S1,,5,alcohol,\n", "row 2: fixation \"alcohol\" has no known density"},
      {header + "a.raw,S1,,0,,\n", "row 2: mass \"0\" is not a number from 1e-06 to 1e+06 g"},
      {header + "a.raw,S1,,-3,,\n", "row 2: mass \"-3\" is not a number from 1e-06 to 1e+06 g"},
      {header + "a.raw,S1,,nan,,\n", "row 2: mass \"nan\" is not a number from 1e-06 to 1e+06 g"},
      {header + "a.raw,S1,,inf,,\n", "row 2: mass \"inf\" is not a number from 1e-06 to 1e+06 g"},
      {header + "a.raw,S1,,\"3,5\",,\n", "(write the decimal mark as a point)"},
      {header + "a.raw,S1,,,,2.7um\n", "row 2: sarcomere length \"2.7um\" is not a number"},
      // a length in nm, a mass past any muscle: refused like the options
      {header + "a.raw,S1,,,,2700\n",
       "row 2: sarcomere length \"2700\" is not a number from 0.5 to 10 µm"},
      {header + "a.raw,S1,,1e300,,\n",
       "row 2: mass \"1e300\" is not a number from 1e-06 to 1e+06 g"},
      {header + "a.raw,S1,,5,,\nb.raw,S2,,5,,\n./a.raw,S3,,5,,\n",
       "row 4: file ./a.raw is already in row 2"},
      {header + "a.raw,S1,left,5,,\nb.raw,S1,left,6,,\n",
       "row 3: specimen S1 (left) has muscle block already in row 2"},
      {header + "a.raw,,,5,,\n", "row 2: no specimen"},
      {header + "a.raw,S1,,5,,,extra\n", "row 2: 7 fields, but the header names 6 columns"},
      {"file,mass_g\na.raw,5\n", "row 1: the header row has no \"specimen\" column"},
      {"file;specimen;mass_g\na.raw;S1;5\n", "the columns are separated by ';'"},
      {"file,specimen,head_mass_g:\na.raw,S1,5\n", "row 1: column \"head_mass_g:\" names no head"},
      {"file,specimen,head_mass_g:2\na.raw,S1,5\n",
       "row 2: file a.raw: head_mass_g:2 names a head the file has not"},
      {header + "a.raw,\"S1,,5,,\n", "row 2: a quote that is never closed"},
      {header + "a.raw,S\xe9,,5,,\n", "row 2: bytes that are not UTF-8"},
      {"file,specimen\n", "the table has a header row but no file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    writeFile(dir.file("study.csv"), c.table);
    for (const char* command : {"report", "measure"}) {
      std::vector<std::string> args{command, "--study", dir.file("study.csv"), "--csv"};
      args.push_back(std::string(command) == "report" ? dir.file("t") : dir.file("m.csv"));
      if (std::string(command) == "report") args.insert(args.end(), {"-o", dir.file("s.html")});
      const ProgramResult r = stelvane(args);
      EXPECT_EQ(r.status, 2) << command;
      EXPECT_TRUE(contains(r.err, "stelvane: " + dir.file("study.csv") + ": ")) << r.err;
      EXPECT_TRUE(contains(r.err, c.error)) << r.err;
      EXPECT_TRUE(r.out.empty()) << r.out;
    }
    EXPECT_FALSE(fileExists(dir.file("t").c_str()));
    EXPECT_FALSE(fileExists(dir.file("s.html").c_str()));
    EXPECT_FALSE(fileExists(dir.file("m.csv").c_str()));
  }
}

// the table init writes is one report reads as it is; filled in, it gives the figures;
// a table already there is not written over
TEST(StelvaneStudy, InitWritesATableThatReportReadsOnceFilledIn) {
  TempDir dir;
  runProgram({"/bin/mkdir", "-p", dir.file("data"), dir.file("tables")});
  writeBlock(dir.file("data/m1.raw"), "block", 20, 10);
  writeBlock(dir.file("data/m2.raw"), "block", 30, 10);
  const std::string table = dir.file("tables/study.csv");
  ProgramResult r =
      stelvane({"study", "init", dir.file("data/m1.raw"), dir.file("data/m2.raw"), "-o", table});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string written = readFile(table);
  EXPECT_TRUE(contains(written, "\n../data/m1.raw,m1,,block,")) << written;
  r = stelvane({"report", "--study", table, "--csv", dir.file("t")});
  EXPECT_EQ(r.status, 0) << r.err;

  // filled in by hand: a sarcomere length for each
  std::string filled = written;
  for (const char* m : {"m1", "m2"}) {
    const std::size_t at = filled.find(std::string(m) + ",,block,");
    const std::size_t end = filled.find('\n', at);
    filled.replace(at, end - at, std::string(m) + ",left,block,5,formalin,,3.0,,,");
  }
  writeFile(table, filled);
  r = stelvane({"measure", "--study", table, "--csv", "-"});
  ASSERT_EQ(r.status, 0) << r.err;
  const ProgramResult first = python(R"(
import csv, io, sys
rows = list(csv.DictReader(io.StringIO(sys.stdin.read() if False else sys.argv[1])))
print(rows[0]['fbl_normalised_mm'], len(rows))
)",
                                     {r.out});
  EXPECT_TRUE(contains(first.out, "26.31")) << first.out;

  r = stelvane({"study", "init", dir.file("data/m1.raw"), "-o", table});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(contains(r.err, "is there already")) << r.err;
  EXPECT_EQ(readFile(table), filled);

  // recovery files share their name: each specimen is guessed from its folder, above the
  // digitiser's muscle folder, so a table filled in only with masses is one a report takes
  runProgram({"/bin/mkdir", "-p", dir.file("s1/block"), dir.file("s2/block"), dir.file("s3")});
  for (const char* f : {"s1/block/recover2.raw", "s2/block/recover2.raw", "s3/recover2.raw"})
    writeBlock(dir.file(f), "block", 20, 10);
  r = stelvane({"study", "init", dir.file("s1/block/recover2.raw"),
                dir.file("s2/block/recover2.raw"), dir.file("s3/recover2.raw"), "-o",
                dir.file("recovered.csv")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string guessed = readFile(dir.file("recovered.csv"));
  for (const char* row : {"\ns1/block/recover2.raw,s1,,block,",
                          "\ns2/block/recover2.raw,s2,,block,", "\ns3/recover2.raw,s3,,block,"})
    EXPECT_TRUE(contains(guessed, row)) << guessed;
  r = stelvane({"report", "--study", dir.file("recovered.csv"), "--csv", dir.file("t3")});
  EXPECT_EQ(r.status, 0) << r.err;
}

// --sarcomere without a table: the normalised twin in measure's summary and table
TEST(StelvaneStudy, SarcomereOptionNormalisesMeasuresLengths) {
  TempDir dir;
  writeBlock(dir.file("a.raw"), "block", 20, 10);
  const ProgramResult r = stelvane({"measure", dir.file("a.raw"), "--sarcomere", "3.0"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(contains(r.out, "FBL normalised mm      16     26.314")) << r.out;
  const ProgramResult other =
      stelvane({"measure", dir.file("a.raw"), "--sarcomere", "3.0", "--optimal-sarcomere", "2.2"});
  EXPECT_TRUE(contains(other.out, "FBL normalised mm      16     21.441")) << other.out;
  const ProgramResult unit = stelvane({"measure", dir.file("a.raw"), "--sarcomere", "3000"});
  EXPECT_EQ(unit.status, 2);
  EXPECT_TRUE(contains(unit.err, "is not a number from 0.5 to 10 µm")) << unit.err;
}

// the line of action touched in the window (the landmark file beside the point file) is
// measure's axis when --axis is not given, and measure says so; --axis still wins
TEST(StelvaneStudy, TheStoredLineOfActionIsTheAxisWithoutAxis) {
  TempDir dir;
  writeBlock(dir.file("a.raw"), "block", 20, 10);
  writeFile(dir.file("a.landmarks.csv"),
            "name,x_mm,y_mm,z_mm\norigin,0,0,0\ninsertion,100,0,0\nnotch,1,2,3\n");
  const ProgramResult stored = stelvane({"measure", dir.file("a.raw"), "--csv", "-"});
  ASSERT_EQ(stored.status, 0) << stored.err;
  EXPECT_TRUE(contains(stored.err,
                       "no --axis: the line of action is the stored one, origin "
                       "(0.000 0.000 0.000) to insertion (100.000 0.000 0.000)"))
      << stored.err;
  const ProgramResult given = stelvane(
      {"measure", dir.file("a.raw"), "--csv", "-", "--axis", "0", "0", "0", "100", "0", "0"});
  ASSERT_EQ(given.status, 0) << given.err;
  EXPECT_FALSE(contains(given.err, "stored")) << given.err;
  EXPECT_EQ(stored.out, given.out);
  // the fibres rise at 20 degrees from the x axis
  EXPECT_TRUE(contains(stored.out, ",20.000000,")) << stored.out.substr(0, 600);
}
