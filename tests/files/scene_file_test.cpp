// the scene export: exact bytes of header, nodes and curve blocks, skipped fibres keeping
// their indices, the view-centre shift, the time-stamped name and failed exports.
#include "files/scene_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/files/muscle_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/scene_reader.h"
#include "tests/support/temp_dir.h"

namespace {

// Sun Dec 06 09:55:14 2026
std::tm fixedTime() {
  // The fields are filled by hand with no normalizing call, so tm_wday must be set to the weekday
  // the stamp shows; tm_year counts from 1900 and tm_mon from 0, so 126 and 11 give 2026 and
  // December.
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 6;
  t.tm_wday = 0;
  t.tm_hour = 9;
  t.tm_min = 55;
  t.tm_sec = 14;
  return t;
}

// Only regular files count, so a subfolder inside the folder adds nothing; a result of 1 shows
// that two exports left a single file.
int filesIn(const std::string& folder) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) n += e.is_regular_file();
  return n;
}

// SetUp makes fixedTime the clock for every export, so each time-stamped name is known ahead;
// TearDown restores the real clock. Members are built in declaration order, so the temporary
// folder exists before ScopedChdir enters it.
class SceneFile : public ::testing::Test {
 protected:
  void SetUp() override { setLocalTimeSource(fixedTime); }
  void TearDown() override { setLocalTimeSource(nullptr); }
  TempDir dir;
  ScopedChdir cwd{dir.path()};
  Muscle app;
};

// Fibres 1 and 2 have fewer than two points and get no nodes, yet fibre 3 keeps its index in its
// name; each head's name gets its index appended, as "Long head0" and "B1".
TEST_F(SceneFile, WritesNodesAndCurvesWithSkippedFibresKeepingTheirIndices) {
  app.name = "Big muscle";
  // layer 0: fibre 0 with three points, 1 with one, 2 empty, 3 with two
  addHead(app, "Long head").layers[0].fibres = {
      {{12.5, -1, 0}, {11, 2, 3}, {10, 0.0000004, -0.0000001}},
      {{1, 1, 1}},
      {},
      {{0, 0, 0}, {20, 1.25, -2}}};
  // layer 1 of head 0 and head 1 hold no fibre with two points: nodes only
  addLayer(app);
  addHead(app, "B");

  LogCapture log;
  // The view centre {10, 0, 0} is subtracted from every point: 12.5 becomes 2.500000, and 0 in
  // fibre 3 becomes -10.000000; -0.0000001 prints as -0.000000 with its sign.
  ASSERT_TRUE(writeSceneFile(app, {10, 0, 0}));
  const std::string path = "Big muscle/Big muscle - Sun Dec 06 09-55-14 2026.pa";
  EXPECT_EQ(log.text(), "Attempting to write file: " + path + "\nSuccess!\n");
  // In each curve block the second number is the point count less one (2 for three points, 1 for
  // two), followed by the knot count and the knots 0 to n-1, then the point count and the points.
  EXPECT_EQ(readFile(path),
            "//Pelio ASCII Scene\n"
            "// Big muscle - Sun Dec 06 09:55:14 2026.pa\n"
            "// Exported with Stelvane Digitizer Application - Ortelan\n"
            "requires pelio \"4.0\";\n"
            "currentUnit -l millimeter -a degree -t film;\n"
            "createNode transform -n \"Big muscle\";\n"
            "createNode transform -n \"Long head0\" -p \"Big muscle\";\n"
            "createNode transform -n \"Long head0Layer0\" -p \"Long head0\";\n"
            "createNode transform -n \"Long head0Layer0Fibre0\" -p \"Long head0Layer0\";\n"
            "createNode nurbsCurve -n \"Long head0Layer0Fibre0Curve\" -p "
            "\"Long head0Layer0Fibre0\";\n"
            "\tsetAttr -k off \".v\";\n"
            "\tsetAttr \".cc\" -type \"nurbsCurve\"\n"
            "\t\t1 2 0 no 3\n"
            "\t\t3 0 1 2\n"
            "\t\t3\n"
            "\t\t2.500000 -1.000000 0.000000\n"
            "\t\t1.000000 2.000000 3.000000\n"
            "\t\t0.000000 0.000000 -0.000000\n"
            "\t\t;\n"
            "createNode transform -n \"Long head0Layer0Fibre3\" -p \"Long head0Layer0\";\n"
            "createNode nurbsCurve -n \"Long head0Layer0Fibre3Curve\" -p "
            "\"Long head0Layer0Fibre3\";\n"
            "\tsetAttr -k off \".v\";\n"
            "\tsetAttr \".cc\" -type \"nurbsCurve\"\n"
            "\t\t1 1 0 no 3\n"
            "\t\t2 0 1\n"
            "\t\t2\n"
            "\t\t-10.000000 0.000000 0.000000\n"
            "\t\t10.000000 1.250000 -2.000000\n"
            "\t\t;\n"
            "createNode transform -n \"Long head0Layer1\" -p \"Long head0\";\n"
            "createNode transform -n \"B1\" -p \"Big muscle\";\n"
            "createNode transform -n \"B1Layer0\" -p \"B1\";\n");
}

// Both exports fall in the same fixed second and so share one name; "Z0" present and "A0" absent
// show that the second file replaced the first.
TEST_F(SceneFile, ExportsInTheSameSecondReplaceEachOther) {
  app.name = "M";
  addHead(app, "A");
  ASSERT_TRUE(writeSceneFile(app, {}));
  app.heads[0].name = "Z";
  ASSERT_TRUE(writeSceneFile(app, {}));
  EXPECT_EQ(filesIn("M"), 1);
  const std::string text = readFile("M/M - Sun Dec 06 09-55-14 2026.pa");
  EXPECT_NE(text.find("\"Z0\""), std::string::npos);
  EXPECT_EQ(text.find("\"A0\""), std::string::npos);
}

// The folder keeps the name as given, while the file name has ":" and "/" turned into "-"; an
// empty name or one that cannot be a folder puts the file in the working directory.
TEST_F(SceneFile, FolderAndFileAgreeForAnyMuscleName) {
  struct Case {
    const char* muscle;
    const char* path;
  } cases[] = {
      {"A:B", "A:B/A-B - Sun Dec 06 09-55-14 2026.pa"},
      {"", " - Sun Dec 06 09-55-14 2026.pa"},
      {"caf\xC3\xA9 \xCE\xBC",
       "caf\xC3\xA9 \xCE\xBC/caf\xC3\xA9 \xCE\xBC - Sun Dec 06 09-55-14 2026.pa"},
      // names that cannot be a folder (read from a point file) export beside it
      {"/abs", "-abs - Sun Dec 06 09-55-14 2026.pa"},
      {"../x", "..-x - Sun Dec 06 09-55-14 2026.pa"},
  };
  for (const Case& c : cases) {
    app.name = c.muscle;
    EXPECT_TRUE(writeSceneFile(app, {})) << c.muscle;
    EXPECT_TRUE(fileExists(c.path)) << c.muscle;
  }
}

// names with the scene language's own characters stay valid: the file parses back to the
// same names, and a typed name cannot add commands of its own
TEST_F(SceneFile, NamesAreQuotedSoTheFileParsesBackToThem) {
  // Backslashes, quotes and a semicolon would close the string and start a new command if written
  // unescaped.
  const std::string muscle = "M \\\"x\"; createNode transform -n \"evil";
  const std::string heads[] = {"say \"hi\"", "back\\slash\\", "caf\xC3\xA9 \xCE\xBC",
                               "tab\there\r"};
  app.name = muscle;
  for (const std::string& h : heads) addHead(app, h).layers[0].fibres[0] = {{1, 2, 3}, {4, 5, 6}};
  ASSERT_TRUE(writeSceneFile(app, {}));
  std::string text;
  for (const auto& e : std::filesystem::directory_iterator(muscle))
    if (e.path().extension() == ".pa") text = readFile(e.path().string());
  ASSERT_FALSE(text.empty()) << "the muscle folder keeps the name as it is";
  const SceneRead r = readScene(text);
  ASSERT_TRUE(r.ok) << r.error;
  // One muscle node, plus four nodes per head (head, layer, fibre transform, curve) for four
  // heads, gives 17.
  ASSERT_EQ(r.nodes.size(), 1u + 4 * 4);
  EXPECT_EQ(r.nodes[0].name, muscle);
  for (std::size_t h = 0; h < 4; ++h) {
    const std::string head = heads[h] + std::to_string(h);
    // Each head's four nodes follow the muscle node in order, so n[0] is the head, n[1] its layer,
    // n[2] the fibre transform and n[3] its curve.
    const SceneNode* n = &r.nodes[1 + 4 * h];
    EXPECT_EQ(n[0].name, head);
    EXPECT_EQ(n[0].parent, muscle);
    EXPECT_EQ(n[1].name, head + "Layer0");
    EXPECT_EQ(n[2].parent, head + "Layer0");
    EXPECT_EQ(n[3].name, head + "Layer0Fibre0Curve");
  }
}

// A regular file named M blocks the folder; the log still names the attempted path before the
// failure line.
TEST_F(SceneFile, UnwritableFolderFailsWithTheMessage) {
  writeFile("M", "a regular file where the folder should be");
  app.name = "M";
  LogCapture log;
  EXPECT_FALSE(writeSceneFile(app, {}));
  EXPECT_EQ(log.text(),
            "Attempting to write file: M/M - Sun Dec 06 09-55-14 2026.pa\nFailed to write!\n");
}

// tm_mday 6 is padded to "06", and tm_year 100 prints as 2000.
TEST(SceneTimeStamp, HasAsctimeFieldsWithATwoDigitDay) {
  std::tm t = fixedTime();
  EXPECT_EQ(sceneTimeStamp(t), "Sun Dec 06 09:55:14 2026");
  t.tm_wday = 6;
  t.tm_mon = 0;
  t.tm_mday = 31;
  t.tm_hour = 23;
  t.tm_min = 0;
  t.tm_sec = 5;
  t.tm_year = 100;
  EXPECT_EQ(sceneTimeStamp(t), "Sat Jan 31 23:00:05 2000");
}
}  // namespace
