// stelvane measure on fibres with known answers and on the shipped sample muscle, the
// per-fibre table read back with Python's csv module, and many files as one table.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "files/raw_file.h"
#include "model/fibre_measures.h"
#include "tests/stelvane/point_file_text.h"
#include "tests/stelvane/stelvane_run.h"
#include "tests/support/phantom_muscles.h"
#include "tests/support/temp_dir.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

// the table as Python's csv module reads it: one line of fields joined by '|' per row
std::vector<std::vector<std::string>> readTable(const std::string& path) {
  const ProgramResult r = python(R"(
import csv, sys
with open(sys.argv[1], newline='') as f:
    for row in csv.reader(f):
        print('|'.join(row))
)",
                                 {path});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '|');) fields.push_back(field);
    if (!line.empty() && line.back() == '|') fields.push_back("");
    rows.push_back(fields);
  }
  return rows;
}

double number(const std::string& field) { return std::stod(field); }

Fibre arc(double r, double angle, int n) {
  Fibre f;
  for (int i = 0; i <= n; ++i)
    f.push_back({r * std::cos(angle * i / n), r * std::sin(angle * i / n), 0});
  return f;
}
}  // namespace

TEST(StelvaneMeasure, KnownShapesGiveTheirFiguresInTheTable) {
  TempDir dir;
  TestLayer shapes;
  shapes.fibres = {
      {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}},   // straight, along x
      {{0, 0, 0}, {0, 30, 0}, {40, 30, 0}},  // a right angle
      arc(50, kPi / 2, 90),                  // a quarter circle of radius 50
      {{5, 5, 5}},                           // too short to measure
  };
  writeFile(dir.file("shapes.raw"), rawText({"shapes", {{"h", {shapes}}}}));
  // the line of action along x
  const ProgramResult r = stelvane({"measure", dir.file("shapes.raw"), "--axis", "0", "0", "0", "1",
                                    "0", "0", "--csv", dir.file("fibres.csv")});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto table = readTable(dir.file("fibres.csv"));
  ASSERT_EQ(table.size(), 5u);
  EXPECT_EQ(table[0], (std::vector<std::string>{
                          "file", "muscle", "head", "head_name", "layer", "fibre", "points",
                          "length_mm", "chord_mm", "straightness", "curvature_deg_per_mm",
                          "pennation_deg", "fbl_mm", "fbl_curvature_deg_per_mm", "smoothing_degree",
                          "proximal_end", "pa_proximal_deg", "pa_distal_deg"}));
  // the arc's 90 chords turn 89 times by a degree
  const double arcLength = 90 * 2 * 50 * std::sin(kPi / 360);
  const struct {
    double length, chord, straightness, curvature, pennation;
  } expected[] = {
      {20, 20, 1, 0, 0},
      {70, 50, 50.0 / 70, 90.0 / 70, std::atan2(30, 40) * 180 / kPi},
      {arcLength, 50 * std::sqrt(2.0), 50 * std::sqrt(2.0) / arcLength, 89 / arcLength, 45},
  };
  for (int i = 0; i < 3; ++i) {
    const auto& row = table[std::size_t(i) + 1];
    ASSERT_EQ(row.size(), 18u);
    EXPECT_EQ(row[0], dir.file("shapes.raw"));
    EXPECT_EQ(row[5], std::to_string(i + 1));
    const auto& e = expected[i];
    // six decimals, as the table writes them
    EXPECT_NEAR(number(row[7]), e.length, 1e-6) << i;
    EXPECT_NEAR(number(row[8]), e.chord, 1e-6) << i;
    EXPECT_NEAR(number(row[9]), e.straightness, 1e-6) << i;
    EXPECT_NEAR(number(row[10]), e.curvature, 1e-6) << i;
    EXPECT_NEAR(number(row[11]), e.pennation, 1e-5) << i;
  }
  // counted, with its points, but no figures
  EXPECT_EQ(table[4],
            (std::vector<std::string>{dir.file("shapes.raw"), "shapes", "1", "h", "1", "4", "1", "",
                                      "", "", "", "", "", "", "", "", "", ""}));
  // the summary counts it as a fibre but not as measured
  EXPECT_TRUE(contains(r.out, "muscle shapes: 4 fibres, 3 measured")) << r.out;
  EXPECT_TRUE(contains(r.out, "pennation deg")) << r.out;
}

// a unipennate block written as a point file: fibres at 25 degrees between two planes 16 mm
// apart, with 0.1 mm noise; the two head-wide surfaces give the angle at both ends
TEST(StelvaneMeasure, APhantomGivesItsBundleLengthAndPennationAtBothEnds) {
  TempDir dir;
  std::mt19937 random(11);
  const PhantomHead truth = unipennate(25, 16, 6, 5);
  TestLayer layer;
  layer.frame = {Point3{10, 0, 0}, Point3{0, 0, 0}, Point3{0, 10, 0}};
  for (const Fibre& f : digitiseHead(truth, random, 0.1)) layer.fibres.push_back(f);
  writeFile(dir.file("block.raw"), rawText({"block", {{"h", {layer}}}}));
  // the axis runs against the capture order: the last points are the proximal ends
  const ProgramResult r = stelvane({"measure", dir.file("block.raw"), "--axis", "100", "0", "0",
                                    "0", "0", "0", "--csv", dir.file("block.csv")});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto table = readTable(dir.file("block.csv"));
  ASSERT_EQ(table.size(), 31u);
  const double fbl = 16 / std::sin(25 * kPi / 180);
  for (std::size_t i = 1; i < table.size(); ++i) {
    const auto& row = table[i];
    EXPECT_NEAR(number(row[12]), fbl, 0.01 * fbl);
    EXPECT_EQ(row[14], "1");  // straight
    EXPECT_EQ(row[15], "last");
    EXPECT_NEAR(number(row[16]), 25, 3);
    EXPECT_NEAR(number(row[17]), 25, 3);
  }
}

TEST(StelvaneMeasure, TheSampleMuscleMatchesItsFibresOneByOne) {
  // the reference: the digitiser's reader and the measurement library, fibre by fibre
  Muscle muscle;
  Point3 centre;
  ASSERT_TRUE(importRaw(kSample, muscle, centre));
  std::vector<FibreMeasures> reference;
  for (const Head& head : muscle.heads)
    for (const Layer& layer : head.layers)
      for (const Fibre& fibre : layer.fibres)
        if (!fibre.empty()) reference.push_back(measureFibre(fibre));
  ASSERT_EQ(reference.size(), 34u);

  TempDir dir;
  const ProgramResult r = stelvane({"measure", kSample, "--csv", dir.file("sample.csv")});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto table = readTable(dir.file("sample.csv"));
  ASSERT_EQ(table.size(), reference.size() + 1);
  double sum = 0, low = HUGE_VAL;
  for (std::size_t i = 0; i < reference.size(); ++i) {
    const auto& row = table[i + 1];
    EXPECT_EQ(std::stoul(row[6]), reference[i].points);
    EXPECT_NEAR(number(row[7]), reference[i].length, 1e-6);
    EXPECT_NEAR(number(row[10]), reference[i].curvature, 1e-6);
    EXPECT_EQ(row[11], "");  // no line of action, no pennation
    sum += reference[i].length;
    low = std::min(low, reference[i].length);
  }
  char line[128];
  std::snprintf(line, sizeof line, "    length mm              34 %10.3f", sum / 34);
  EXPECT_TRUE(contains(r.out, line)) << line << "\n" << r.out;
  EXPECT_TRUE(contains(r.out, "head 2 lateral head: 13 fibres, 13 measured")) << r.out;
  EXPECT_TRUE(contains(r.out, "    layer 3: 6 fibres, 6 measured")) << r.out;
  EXPECT_FALSE(contains(r.out, "pennation")) << r.out;
}

TEST(StelvaneMeasure, ManyFilesGiveOneTableAndOneSummaryOverAll) {
  TempDir dir;
  TestLayer a, b;
  a.fibres = {{{0, 0, 0}, {10, 0, 0}}};
  b.fibres = {{{0, 0, 0}, {0, 30, 0}}, {{0, 0, 0}, {0, 0, 20}}};
  writeFile(dir.file("a.raw"), rawText({"first, left", {{"h", {a}}}}));
  writeFile(dir.file("b.raw"), rawText({"second", {{"k", {b}}}}));
  const ProgramResult r = stelvane({"measure", dir.file("a.raw"), dir.file("b.raw"), "--csv", "-"});
  ASSERT_EQ(r.status, 0) << r.err;
  // with the table on standard output, the table is all there is
  writeFile(dir.file("both.csv"), r.out);
  const auto table = readTable(dir.file("both.csv"));
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[1][1], "first, left");
  EXPECT_EQ(table[3][0], dir.file("b.raw"));
  EXPECT_EQ(table[3][5], "2");

  const ProgramResult summary = stelvane({"measure", dir.file("a.raw"), dir.file("b.raw")});
  EXPECT_TRUE(contains(summary.out, "all 2 files: 3 fibres, 3 measured")) << summary.out;
  // mean 20, sample standard deviation 10
  EXPECT_TRUE(contains(summary.out,
                       "  length mm               3     20.000     10.000     "
                       "10.000     30.000"))
      << summary.out;
}

TEST(StelvaneMeasure, PennationFollowsTheSpaceTheAxisIsGivenIn) {
  TempDir dir;
  TestLayer turned;
  // a frame turned a quarter about z: stored x is the arm's y
  turned.frame = {Point3{0, 10, 0}, Point3{0, 0, 0}, Point3{0, 0, 10}};
  turned.fibres = {{{0, 0, 0}, {10, 0, 0}}};
  writeFile(dir.file("t.raw"), rawText({"t", {{"h", {turned}}}}));
  const std::vector<std::string> alongX{"--axis", "0", "0", "0", "1", "0", "0", "--csv", "-"};
  std::vector<std::string> stored{"measure", dir.file("t.raw"), "--space", "stored"};
  stored.insert(stored.end(), alongX.begin(), alongX.end());
  std::vector<std::string> arm{"measure", dir.file("t.raw"), "--space", "arm"};
  arm.insert(arm.end(), alongX.begin(), alongX.end());
  // the pennation column, before the smoothed figures of a two-point fibre (no surfaces)
  EXPECT_TRUE(contains(stelvane(stored).out, ",0.000000,10.000000,0.000000,,first,,\n"));
  EXPECT_TRUE(contains(stelvane(arm).out, ",90.000000,10.000000,0.000000,,first,,\n"));

  const ProgramResult same =
      stelvane({"measure", dir.file("t.raw"), "--axis", "1", "2", "3", "1", "2", "3"});
  EXPECT_EQ(same.status, 2);
  EXPECT_TRUE(contains(same.err, "stelvane: --axis: the line of action needs two different"))
      << same.err;
  const ProgramResult few = stelvane({"measure", dir.file("t.raw"), "--axis", "1", "2", "3"});
  EXPECT_EQ(few.status, 2);
}

// the masses weighed: volume = mass / density per muscle and head, a muscle weighed head by
// head is their sum, PCSA from the mean bundle length of the fibres table
TEST(StelvaneMeasure, MassesGiveTheVolumeAndPcsaOfMuscleAndHeads) {
  TempDir dir;
  const ProgramResult r =
      stelvane({"measure", kSample, "--space", "arm", "--head-mass", "medial head=30",
                "--head-mass", "2=18", "--density", "1.06", "--csv", dir.file("f.csv")});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto table = readTable(dir.file("f.csv"));
  double fbl = 0;
  for (std::size_t i = 1; i < table.size(); ++i) fbl += number(table[i][12]);
  fbl /= double(table.size() - 1);
  const double volume = 48 / 1.06 * 1000;
  char line[160];
  std::snprintf(line, sizeof line, "%-18s %10.3f mm3 = 48.000 g (its heads')", "volume", volume);
  EXPECT_TRUE(contains(r.out, line)) << line << "\n" << r.out;
  std::snprintf(line, sizeof line, "%-18s %10.3f mm2 = volume / mean FBL %.3f mm", "PCSA",
                volume / fbl, fbl);
  EXPECT_TRUE(contains(r.out, line)) << line << "\n" << r.out;
  std::snprintf(line, sizeof line, "%-18s %10.3f mm3 = 18.000 g / 1.060 g/cm3", "volume",
                18 / 1.06 * 1000);
  EXPECT_TRUE(contains(r.out, line)) << r.out;

  // no mass: the alpha shape, said to be an estimate, the hull beside it; one head weighed
  // is no muscle's mass
  const ProgramResult hull = stelvane({"measure", kSample, "--head-mass", "1=30"});
  EXPECT_TRUE(contains(hull.out, "mm3, an estimate: the alpha shape of the fibres' points"))
      << hull.out;
  EXPECT_TRUE(contains(hull.out, "mm3 (the convex hull, beside it)")) << hull.out;

  const struct {
    std::vector<std::string> args;
    const char* error;
  } refused[] = {
      {{"--mass", "3", "--mass", "4"}, "--mass: give one mass per file, in the files' order (1"},
      {{"--mass", "0"}, "--mass: \"0\" is not a number from 1e-06 to 1e+06 g"},
      {{"--density", "-1"}, "--density: \"-1\" is not a number from 0.5 to 3 g/cm3"},
      {{"--head-mass", "1:2"}, "--head-mass: \"1:2\" is not [FILE:]HEAD=GRAMS"},
      {{"--head-mass", "calf=2"}, "names head \"calf\", which the file has not"},
      {{"--head-mass", "3=2"}, "names head \"3\", which the file has not"},
      {{"--head-mass", "2:1=2"}, "--head-mass: \"2:1=2\" names file 2 of 1"},
      {{kSample, "--head-mass", "1=2"}, "with 2 files, say whose head it is: FILE:HEAD=GRAMS"},
  };
  for (const auto& c : refused) {
    std::vector<std::string> args{"measure", kSample};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult bad = stelvane(args);
    EXPECT_EQ(bad.status, 2) << c.error;
    EXPECT_TRUE(contains(bad.err, c.error)) << c.error << "\n" << bad.err;
  }
}
