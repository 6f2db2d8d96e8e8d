// stelvane convert, each format read back by a client that did not write it: Python's csv
// module, VTK's own XML reader and a small OBJ reader here; both spaces; the refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "tests/stelvane/point_file_text.h"
#include "tests/stelvane/stelvane_run.h"
#include "tests/support/temp_dir.h"

namespace {
// two heads; the second's layer has a frame turned a quarter about z and moved to
// (100, 0, 0): stored (a, b, c) is (100 - b, a, c) in the arm's axes
TestMuscle sampleMuscle() {
  // Fibre 1 runs 5 mm then 12 mm, 17 mm in all; fibre 2 is empty and fibre 3 a single point, so
  // the formats must skip one and keep the other.
  TestLayer plain;
  plain.fibres = {{{1, 2, 3}, {4, 6, 3}, {4, 6, 15}}, {}, {{-0.5, 0.25, 7}}};
  TestLayer second;
  second.fibres = {{{0, 0, 0}, {3, 4, 0}}};
  TestLayer turned;
  turned.frame = {Point3{100, 10, 0}, Point3{100, 0, 0}, Point3{100, 0, 10}};
  turned.fibres = {{{1, 2, 3}, {2, 2, 3}}, {}};
  // The names hold a comma, double quotes and spaces, which the CSV must quote, and which the OBJ
  // object names carry with spaces turned to underscores.
  return {"calf, left", {{"caput \"longum\", deep", {plain, second}}, {"breve", {turned}}}};
}

struct PointRow {
  int head, layer, fibre, point;
  Point3 p;
};

// the points of the non-empty fibres in file order, indices from 1
std::vector<PointRow> expectedRows(const TestMuscle& m, bool armSpace) {
  std::vector<PointRow> rows;
  for (std::size_t h = 0; h < m.heads.size(); ++h)
    for (std::size_t l = 0; l < m.heads[h].layers.size(); ++l)
      for (std::size_t f = 0; f < m.heads[h].layers[l].fibres.size(); ++f) {
        const Fibre& fibre = m.heads[h].layers[l].fibres[f];
        for (std::size_t k = 0; k < fibre.size(); ++k) {
          Point3 p = fibre[k];
          // Head 2's layer is the turned one: stored (1, 2, 3) becomes (100 - 2, 1, 3) = (98, 1,
          // 3) in the model's axes.
          if (armSpace && h == 1) p = {100 - p.y, p.x, p.z};  // the model's axes
          // Then the model's (x, y, z) becomes the arm's (x, -z, y), so (98, 1, 3) becomes (98,
          // -3, 1), the last VTP cell. Writing 0.0 - z keeps a zero z as +0.0, which %f prints as
          // 0.000000 where -0.0 would print -0.000000.
          if (armSpace) p = {p.x, 0.0 - p.z, p.y};            // and the arm's
          rows.push_back({int(h + 1), int(l + 1), int(f + 1), int(k + 1), p});
        }
      }
  return rows;
}

// Writes the sample muscle to calf.raw before each test; dir_ is declared before raw_ because raw_
// is built from dir_.file and members are initialised in declaration order.
class StelvaneConvert : public ::testing::Test {
 protected:
  void SetUp() override { writeFile(raw_, rawText(muscle_)); }
  TempDir dir_;
  TestMuscle muscle_ = sampleMuscle();
  std::string raw_ = dir_.file("calf.raw");
};

// Prints the header joined by '|', then per row the field count, the head, the repr of the head
// name and the other fields as read; a count of 8 shows the comma in the name did not split the
// field.
const char* kCsvClient = R"(
import csv, sys
with open(sys.argv[1], newline='') as f:
    rows = list(csv.reader(f))
print('|'.join(rows[0]))
for r in rows[1:]:
    print(len(r), r[0], repr(r[1]), *r[2:])
)";
}  // namespace

TEST_F(StelvaneConvert, CsvIsReadBackByPythonsCsvModulePointForPoint) {
  for (const bool arm : {false, true}) {
    const std::string out = dir_.file(arm ? "arm.csv" : "stored.csv");
    std::vector<std::string> args{"convert", raw_, out};
    if (arm) args.insert(args.end(), {"--space", "arm"});
    const ProgramResult r = stelvane(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const ProgramResult read = python(kCsvClient, {out});
    ASSERT_EQ(read.status, 0) << read.err;
    std::istringstream lines(read.out);
    std::string header;
    std::getline(lines, header);
    EXPECT_EQ(header, "head|head_name|layer|fibre|point|x|y|z");
    for (const PointRow& e : expectedRows(muscle_, arm)) {
      std::string line;
      ASSERT_TRUE(std::getline(lines, line)) << "missing row";
      const std::string name = e.head == 1 ? "'caput \"longum\", deep'" : "'breve'";
      char expected[512];
      // The fields after the name are printed as the CSV holds them, so each coordinate must be
      // written exactly as %f prints it, with six decimals.
      std::snprintf(expected, sizeof expected, "8 %d %s %d %d %d %f %f %f", e.head, name.c_str(),
                    e.layer, e.fibre, e.point, e.p.x, e.p.y, e.p.z);
      EXPECT_EQ(line, expected);
    }
    std::string extra;
    EXPECT_FALSE(std::getline(lines, extra)) << extra;
  }
}

// Reads the VTP with VTK's XML poly data reader and prints its field data, counts, cell array
// types and, per cell, its type, head, layer, fibre, length and points.
TEST_F(StelvaneConvert, VtpIsOpenedByVtksOwnReader) {
  const std::string out = dir_.file("calf.vtp");
  const ProgramResult r = stelvane({"convert", raw_, out, "--space", "arm"});
  ASSERT_EQ(r.status, 0) << r.err;
  const ProgramResult read = python(R"(
import sys
from vtkmodules.vtkIOXML import vtkXMLPolyDataReader
r = vtkXMLPolyDataReader()
r.SetFileName(sys.argv[1])
r.Update()
if r.GetErrorCode(): sys.exit('reader error %d' % r.GetErrorCode())
d = r.GetOutput()
fd = d.GetFieldData()
print('muscle', repr(fd.GetAbstractArray('muscle').GetValue(0)))
names = fd.GetAbstractArray('head_names')
print('heads', [names.GetValue(i) for i in range(names.GetNumberOfValues())])
print('space', fd.GetAbstractArray('space').GetValue(0))
print('counts', d.GetNumberOfPoints(), d.GetNumberOfCells(), d.GetNumberOfVerts(), d.GetNumberOfLines())
cd = d.GetCellData()
for a in ('head', 'layer', 'fibre', 'length_mm'):
    print('array', a, cd.GetArray(a).GetDataTypeAsString())
for c in range(d.GetNumberOfCells()):
    ids = d.GetCell(c).GetPointIds()
    pts = ' '.join('%.6f,%.6f,%.6f' % d.GetPoint(ids.GetId(k)) for k in range(ids.GetNumberOfIds()))
    print('cell', d.GetCellType(c), *(int(cd.GetArray(a).GetValue(c)) for a in ('head', 'layer', 'fibre')),
          '%.9f' % cd.GetArray('length_mm').GetValue(c), pts)
)",
                                    {out});
  ASSERT_EQ(read.status, 0) << read.err;
  // vertices first (the one-point fibre), then the lines in file order (VTK calls a poly
  // line of two points a line, type 3)
  const std::string expected =
      "muscle 'calf, left'\n"
      "heads ['caput \"longum\", deep', 'breve']\n"
      "space arm\n"
      "counts 8 4 1 3\n"
      "array head int\narray layer int\narray fibre int\narray length_mm double\n"
      "cell 1 1 1 3 0.000000000 -0.500000,-7.000000,0.250000\n"
      "cell 4 1 1 1 17.000000000 1.000000,-3.000000,2.000000 4.000000,-3.000000,6.000000 "
      "4.000000,-15.000000,6.000000\n"
      "cell 3 1 2 1 5.000000000 0.000000,0.000000,0.000000 3.000000,0.000000,4.000000\n"
      "cell 3 2 1 1 1.000000000 98.000000,-3.000000,1.000000 98.000000,-3.000000,2.000000\n";
  // 8 points make 4 cells, as the two empty fibres give none; lengths are 0 for the lone point, 5
  // + 12 = 17, 3-4-5 gives 5, and 1 for the turned pair; stored (1, 2, 3) in head 1 becomes (1,
  // -3, 2).
  EXPECT_EQ(read.out, expected);
}

namespace {
// an OBJ reader of its own: objects with their vertices, segments and points
struct ObjObject {
  // Built from the object's elements: the start of its first segment, then every segment's end, so
  // a chain of two-vertex segments gives the fibre's points in order; for a p element, its one
  // vertex.
  std::vector<Point3> vertices;  // the vertices its elements use, in order
  int segments = 0, points = 0;
  bool onlyTwoVertexLines = true;
};

// Keeps every v line in one list and resolves the 1-based l and p indices against it; order
// receives object names as their o lines come, and l or p lines before any o line are skipped.
std::map<std::string, ObjObject> readObj(const std::string& text, std::vector<std::string>& order) {
  std::vector<Point3> v;
  std::map<std::string, ObjObject> objects;
  ObjObject* current = nullptr;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::string tag;
    in >> tag;
    if (tag == "o") {
      std::string name;
      in >> name;
      order.push_back(name);
      // operator[] makes the object on first use; a name seen twice adds to the same object.
      current = &objects[name];
    } else if (tag == "v") {
      Point3 p;
      in >> p.x >> p.y >> p.z;
      v.push_back(p);
    } else if ((tag == "l" || tag == "p") && current) {
      std::vector<int> ids;
      for (int i; in >> i;) ids.push_back(i);
      if (tag == "p") {
        ++current->points;
        current->vertices.push_back(v.at(std::size_t(ids.at(0) - 1)));
        continue;
      }
      ++current->segments;
      if (ids.size() != 2) current->onlyTwoVertexLines = false;
      // Only the first segment gives its start: each later one is taken to begin where the one
      // before ended.
      if (current->vertices.empty()) current->vertices.push_back(v.at(std::size_t(ids[0] - 1)));
      current->vertices.push_back(v.at(std::size_t(ids.back() - 1)));
    }
  }
  return objects;
}
}  // namespace

TEST_F(StelvaneConvert, ObjHasAnObjectOfTwoVertexSegmentsPerFibre) {
  // The output path "-" sends the OBJ text to standard output; --format is given in capitals.
  const ProgramResult r = stelvane({"convert", raw_, "-", "--format", "OBJ"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> order;
  const auto objects = readObj(r.out, order);
  // One object per non-empty fibre, named head-layer-fibre with the head's spaces as underscores;
  // layer 1's empty fibre 2 has no object, so fibre 3 keeps its number.
  const std::vector<std::string> expectedOrder{
      "caput_\"longum\",_deep-layer1-fibre1", "caput_\"longum\",_deep-layer1-fibre3",
      "caput_\"longum\",_deep-layer2-fibre1", "breve-layer1-fibre1"};
  EXPECT_EQ(order, expectedOrder);
  const std::vector<PointRow> rows = expectedRows(muscle_, false);
  std::size_t next = 0;
  for (const std::string& name : order) {
    const ObjObject& o = objects.at(name);
    EXPECT_TRUE(o.onlyTwoVertexLines) << name;
    const std::size_t n = o.vertices.size();
    // A one-point fibre is a single p element; a fibre of n points is n - 1 segments.
    EXPECT_EQ(o.points, n == 1 ? 1 : 0) << name;
    EXPECT_EQ(o.segments, n == 1 ? 0 : int(n) - 1) << name;
    for (const Point3& p : o.vertices) {
      ASSERT_LT(next, rows.size());
      EXPECT_TRUE(p == rows[next].p) << name << " vertex " << next;
      ++next;
    }
  }
  EXPECT_EQ(next, rows.size());
}

// Each refusal is status 2 and a message naming the path or value; the checks after the loop show
// that no output file was left behind.
TEST_F(StelvaneConvert, RefusesWhatItCannotDoAndLeavesNoHalfFile) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"convert", raw_, dir_.file("calf.txt")}, "calf.txt: the extension names no format"},
      {{"convert", raw_, dir_.file("calf.csv"), "--format", "ply"}, "ply: no such format"},
      {{"convert", dir_.file("none.raw"), dir_.file("x.csv")}, "none.raw: No such file"},
      {{"convert", raw_, dir_.file("no/such/folder.csv")}, "folder.csv: No such file"},
  };
  for (const auto& c : cases) {
    const ProgramResult r = stelvane(c.args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err.rfind("stelvane: ", 0), 0u) << r.err;
    EXPECT_TRUE(contains(r.err, c.message)) << r.err;
  }
  EXPECT_FALSE(fileExists(dir_.file("calf.txt")));
  EXPECT_FALSE(fileExists(dir_.file("x.csv")));
}

TEST(StelvaneConvertFull, AWriteThatFailsIsReportedAndRemoved) {
  if (!fileExists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  TempDir dir;
  writeFile(dir.file("m.raw"), rawText(sampleMuscle()));
  // a full device: the write fails, and the tool says so instead of claiming a file
  const ProgramResult r =
      stelvane({"convert", dir.file("m.raw"), "/dev/full", "--format", "csv", "--stream"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(contains(r.err, "stelvane: /dev/full: No space left on device")) << r.err;
  EXPECT_TRUE(fileExists("/dev/full")) << "only a file of its own making is removed";
}

// an output that replaces a file does so in one step: a write that fails (here the
// process may write no more than 1 KiB) leaves the earlier file whole and no stray file
// beside it; a file replaced keeps its permissions
TEST(StelvaneConvertReplace, AFailedWriteLeavesTheEarlierFileAndASuccessKeepsItsMode) {
  TempDir dir;
  writeFile(dir.file("m.raw"), rawText(sampleMuscle()));
  const std::string out = dir.file("out.csv");
  writeFile(out, "earlier\n");
  ASSERT_EQ(chmod(out.c_str(), 0600), 0);
  // ulimit -f 1 caps the size of files the process may write; trap '' XFSZ ignores the signal the
  // cap would raise, so the write fails with an error instead; exec "$0" "$@" then runs stelvane,
  // which sh -c takes as $0, with the rest as its arguments.
  const ProgramResult failed =
      runProgram({"/bin/sh", "-c", "ulimit -f 1; trap '' XFSZ; exec \"$0\" \"$@\"",
                  builtBinary("stelvane"), "convert", kSample, out, "--format", "csv"});
  EXPECT_EQ(failed.status, 2) << failed.err;
  EXPECT_TRUE(contains(failed.err, "stelvane: " + out + ": File too large")) << failed.err;
  EXPECT_EQ(readFile(out), "earlier\n");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  // Only the two files remain: no stray file of the failed write is left beside out.csv.
  EXPECT_EQ(names, (std::vector<std::string>{"m.raw", "out.csv"}));

  const ProgramResult r = stelvane({"convert", dir.file("m.raw"), out, "--format", "csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  struct stat st;
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(readFile(out).rfind("head,", 0), 0u) << readFile(out);
}

namespace {
// the streamline formats hold 32-bit floats: a coordinate beyond 2^23 mm is refused,
// named, and nothing is written; the formats of doubles (VTP, OBJ, CSV) take it
TEST(StelvaneConvertSinglePrecision, CoordinatesAFloatCannotHoldAreRefusedByName) {
  TempDir dir;
  // Both coordinates lie past 2^23 = 8388608 mm: 1e35 far beyond it, -8388609 one millimetre past,
  // which the message gives as -8.38861e+06.
  const struct {
    Point3 far;
    std::string named;
  } cases[] = {
      {{1e35, 2, 3}, "head 1, layer 1, fibre 2, point 2: x = 1e+35 mm"},
      {{0, -8388609, 0}, "head 1, layer 1, fibre 2, point 2: y = -8.38861e+06 mm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    TestLayer layer;
    // a lone point is no streamline, so not looked at; the refused one comes second
    layer.fibres = {{{9e30, 0, 0}}, {{1, 2, 3}, c.far, {2e30, 0, 0}}};
    const std::string raw = dir.file("far.raw");
    writeFile(raw, rawText({"m", {{"h", {layer}}}}));
    // Both streamline formats refuse at point 2 of fibre 2, although point 3 (2e30) is past the
    // limit too, and no file of either is left.
    for (const char* ext : {"tck", "trk"}) {
      const std::string out = dir.file(std::string("far.") + ext);
      const ProgramResult r = stelvane({"convert", raw, out});
      EXPECT_EQ(r.status, 2) << ext;
      EXPECT_TRUE(contains(r.err, c.named + " is beyond what 32-bit floats hold to the "
                                            "millimetre (8388608 mm); nothing written"))
          << r.err;
      EXPECT_FALSE(fileExists(out));
    }
    for (const char* ext : {"vtp", "obj", "csv"})
      EXPECT_EQ(stelvane({"convert", raw, dir.file(std::string("far.") + ext)}).status, 0) << ext;
  }
  // at the limit it is written
  TestLayer edge;
  edge.fibres = {{{8388608, 0, 0}, {-8388608, 1, 1}}};
  writeFile(dir.file("edge.raw"), rawText({"m", {{"h", {edge}}}}));
  EXPECT_EQ(stelvane({"convert", dir.file("edge.raw"), dir.file("edge.tck")}).status, 0);
}
}  // namespace
