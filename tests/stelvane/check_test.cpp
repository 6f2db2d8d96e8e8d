// stelvane check: one crafted fault per file, each found with its place, and the statuses.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/stelvane/point_file_text.h"
#include "tests/stelvane/stelvane_run.h"
#include "tests/support/temp_dir.h"

namespace {
// Builds a muscle of one head, "deep", with two layers: a first layer with one plain two-point
// fibre and a second with the given reference points and fibres, so every finding below is placed
// at head 1 (deep), layer 2.
TestMuscle withFibres(std::vector<Fibre> fibres,
                      ReferencePoints frame = {Point3{10, 0, 0}, Point3{0, 0, 0},
                                               Point3{0, 0, 10}}) {
  TestLayer first;
  first.fibres = {{{0, 0, 0}, {1, 0, 0}}};
  TestLayer second;
  second.frame = frame;
  second.fibres = std::move(fibres);
  return {"m", {{"deep", {first, second}}}};
}

// Five points 2 mm apart along x: four 2 mm segments, median 2 mm, nothing to find; each faulty
// fibre is a copy of it with one change.
const Fibre kEven{{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {6, 0, 0}, {8, 0, 0}};
}  // namespace

TEST(StelvaneCheck, EachFaultIsOneLineWithItsPlace) {
  TempDir dir;
  Fibre stray = kEven;
  stray.push_back({60, 0, 0});  // 52 mm after steps of 2
  Fibre doubled = kEven;
  // A copy of the third point inserted before it makes points 3 and 4, counted from 1, the same
  // point.
  doubled.insert(doubled.begin() + 2, doubled[2]);
  Fibre broken = kEven;
  broken[3].y = NAN;
  std::string cut = rawText(withFibres({kEven, kEven}));
  // Dropping the last 30 characters leaves fewer points than the counts promise, so the finding
  // falls after fibre 2.
  cut.resize(cut.size() - 30);

  // Stray: segments of 2, 2, 2, 2 and 52 mm have a median of 2 mm, and 52 / 2 gives the 26.0
  // times. Degenerate frames: two reference points half a millimetre apart, or three almost on one
  // line.
  const struct {
    std::string name, text, finding;
  } cases[] = {
      {"one", rawText(withFibres({kEven, {{1, 1, 1}}})),
       "head 1 (deep), layer 2, fibre 2: a fibre of one point"},
      {"double", rawText(withFibres({doubled})),
       "head 1 (deep), layer 2, fibre 1: points 3 and 4 are the same point (a double press?)"},
      {"stray", rawText(withFibres({stray})),
       "head 1 (deep), layer 2, fibre 1: the segment from point 5 to 6 is 52.000 mm, 26.0 times "
       "the others' median 2.000 mm (a stray press?)"},
      // the reader refuses the file at the line that holds it: its place and the line
      {"nan", rawText(withFibres({broken})),
       "head 1 (deep), layer 2, fibre 1, point 4, line 46: a number that is not finite"},
      {"nan frame",
       rawText(withFibres({kEven}, {Point3{10, 0, 0}, Point3{0, 0, 0}, Point3{0, INFINITY, 9}})),
       "head 1 (deep), layer 2, reference point 3, line 33: a number that is not finite"},
      {"frame", rawText(withFibres({kEven}, {Point3{5, 5, 5}, Point3{5, 5, 5.5}, Point3{0, 0, 9}})),
       "head 1 (deep), layer 2: the reference points are degenerate"},
      {"flat",
       rawText(withFibres({kEven}, {Point3{10, 0, 0}, Point3{0, 0, 0}, Point3{20, 0.5, 0}})),
       "head 1 (deep), layer 2: the reference points are degenerate"},
      {"cut", cut, "after head 1 (deep), layer 2, fibre 2: the file ends before its counts say"},
  };
  // Status 1 means a finding; standard output must begin with the path and the finding, and a
  // single newline means one line per fault.
  for (const auto& c : cases) {
    const std::string path = dir.file(c.name + ".raw");
    writeFile(path, c.text);
    const ProgramResult r = stelvane({"check", path});
    EXPECT_EQ(r.status, 1) << c.name << ": " << r.out << r.err;
    EXPECT_EQ(r.out.rfind(path + ": " + c.finding, 0), 0u) << c.name << ": " << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.name << ": " << r.out;
  }
}

// Status 0 when no file has a finding, 1 when one does, 2 when one cannot be read, which outranks
// the findings of the others. An empty fibre is no finding.
TEST(StelvaneCheck, CleanFilesPassAndTheStatusTellsTheWorst) {
  TempDir dir;
  const std::string clean = dir.file("clean.raw"), faulty = dir.file("faulty.raw");
  writeFile(clean, rawText(withFibres({kEven, {}})));
  writeFile(faulty, rawText(withFibres({{{1, 1, 1}}})));

  const ProgramResult sample = stelvane({"check", kSample, clean});
  EXPECT_EQ(sample.status, 0) << sample.out << sample.err;
  EXPECT_EQ(sample.out, kSample + ": nothing found\n" + clean + ": nothing found\n");

  EXPECT_EQ(stelvane({"check", clean, faulty}).status, 1);
  // The unreadable file sits between the other two, so both are still checked and reported around
  // it.
  const ProgramResult missing = stelvane({"check", faulty, dir.file("gone.raw"), clean});
  EXPECT_EQ(missing.status, 2);
  EXPECT_TRUE(contains(missing.err, "stelvane: " + dir.file("gone.raw") + ": No such file"));
  // the files around it are still checked
  EXPECT_TRUE(contains(missing.out, faulty + ": head 1"));
  EXPECT_TRUE(contains(missing.out, clean + ": nothing found"));
}

// Content that is no point file is refused outright: status 2, nothing on standard output, one
// line on standard error.
TEST(StelvaneCheck, AFileThatIsNoPointFileCannotBeRead) {
  TempDir dir;
  const struct {
    std::string name, text, reason;
  } cases[] = {
      {"binary",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0",
                   10) +
           std::string(200, '\0'),
       "line 1: a line without a number where a number belongs"},
      {"text", "Dear reader,\nthis is a letter.\n",
       "line 1: a line without a number where a number belongs"},
      {"empty", "", "the file is empty"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.file(c.name + ".raw");
    writeFile(path, c.text);
    const ProgramResult r = stelvane({"check", path});
    EXPECT_EQ(r.status, 2) << c.name << ": " << r.out << r.err;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, "stelvane: " + path + ": " + c.reason + "\n") << c.name;
  }
}

// The added 8 mm segment is 4 times the 2 mm median: found with a factor of 3, not with the
// default; a factor of 0.5 is refused with status 2.
TEST(StelvaneCheck, TheStrayThresholdIsTheOperatorsToSet) {
  TempDir dir;
  Fibre uneven = kEven;
  uneven.push_back({16, 0, 0});  // 8 mm after steps of 2: four times the others
  const std::string path = dir.file("uneven.raw");
  writeFile(path, rawText(withFibres({uneven})));
  EXPECT_EQ(stelvane({"check", path}).status, 0);
  const ProgramResult strict = stelvane({"check", path, "--stray-factor", "3"});
  EXPECT_EQ(strict.status, 1);
  EXPECT_TRUE(contains(strict.out, "4.0 times")) << strict.out;
  EXPECT_EQ(stelvane({"check", path, "--stray-factor", "0.5"}).status, 2);
  // a short fibre has too few segments to judge one against the others
  writeFile(path, rawText(withFibres({{{0, 0, 0}, {1, 0, 0}, {50, 0, 0}}})));
  // Segments of 1 and 49 mm, far apart, yet with only two segments nothing is judged.
  EXPECT_EQ(stelvane({"check", path}).status, 0);
}
