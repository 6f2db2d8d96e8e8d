// point files: the exact bytes written, the reader's line rules, the model a load leaves,
// truncated and absurd files, and saves that fail or are interrupted.
#include "files/raw_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <random>

#include "tests/files/model_summary.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {
using Arm = DigitizerApplication::ArmLink;

// the 25-line example: muscle M, head A, default frame, fibres (1,2,3) (1.5,2,3) and empty
const char kExample[] =
    "10.000000\n20.000000\n-5.000000\nM\n1\nA\n1\n2\n"
    "10.000000\n0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n"
    "10.000000\n"
    "2\n1.000000\n2.000000\n3.000000\n1.500000\n2.000000\n3.000000\n0\n";

void buildExample(DigitizerApplication& app) {
  app.setMuscleName("M");
  app.addHead();
  app.setHeadName("A");
  app.appendStoredPoint(0, 0, 0, {1, 2, 3});
  app.appendStoredPoint(0, 0, 0, {1.5, 2, 3});
  app.addFibre();
}

// a model grown the way the shell grows one: points into the current fibre, fibres
// finished by opening the next, some layers left on a fibre with points
void buildRandom(DigitizerApplication& app, std::mt19937& rng) {
  std::uniform_real_distribution<double> coord(-500, 500);
  std::uniform_int_distribution<int> small(0, 4);
  auto point = [&] { return Point3{coord(rng), coord(rng), coord(rng)}; };
  app.setMuscleName("rand muscle");
  for (int h = 0; h < 3; ++h) {
    app.addHead();
    app.setHeadName("head " + std::to_string(h) + " x");
    const int layers = 1 + small(rng);
    for (int l = 0; l < layers; ++l) {
      if (l) app.addLayer();
      for (unsigned i = 0; i < 3; ++i)
        app.setReferencePoint(app.currentHead(), app.currentLayer(), i, point());
      const int fibres = 1 + 3 * small(rng);
      for (int f = 0; f < fibres; ++f) {
        if (f) app.addFibre();
        const int points = small(rng) == 0 ? 0 : 1 + int(rng() % 1200);
        for (int k = 0; k < points; ++k)
          app.appendStoredPoint(app.currentHead(), app.currentLayer(), app.currentFibre(), point());
      }
    }
  }
}

struct Loaded {
  bool ok;
  std::string summary;
  Point3 viewCentre;
  std::string log;
};

Loaded load(DigitizerApplication& app, const std::string& bytes, Point3 viewCentre = {}) {
  writeFile("in.raw", bytes);
  LogCapture log;
  const bool ok = importRaw(app, "in.raw", viewCentre);
  return {ok, summary(app), viewCentre, log.text()};
}

class RawFile : public ::testing::Test {
 protected:
  TempDir dir;
  ScopedChdir cwd{dir.path()};
  DigitizerApplication app{1, 19200, Arm::offline};
};

TEST_F(RawFile, WritesTheExampleByteForByteAndReadsItBack) {
  buildExample(app);
  LogCapture log;
  ASSERT_TRUE(exportRaw(app, "recover1.raw", {10, 20, -5}));
  EXPECT_EQ(readFile("M/recover1.raw"), kExample);
  EXPECT_FALSE(fileExists("M/recover1.raw.tmp"));

  DigitizerApplication back(1, 19200, Arm::offline);
  Point3 centre;
  ASSERT_TRUE(importRaw(back, "M/recover1.raw", centre));
  EXPECT_EQ(log.text(), "") << "the shell reports the outcome, not the files";
  EXPECT_EQ(summary(back), "M|A:2,0 @0,0,1");
  EXPECT_EQ(back.heads()[0][0][0][1], (Point3{1.5, 2, 3}));
  EXPECT_EQ(centre, (Point3{10, 20, -5}));
}

TEST_F(RawFile, SingleHeadIs18LinesAndTinyNegativesKeepTheirSign) {
  app.setMuscleName("M");
  app.addHead();
  ASSERT_TRUE(exportRaw(app, "recover2.raw", {-0.0000001, 150, -0.25}));
  EXPECT_EQ(readFile("M/recover2.raw"),
            "-0.000000\n150.000000\n-0.250000\nM\n1\n\n1\n1\n"
            "10.000000\n0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n"
            "10.000000\n0\n");
}

TEST_F(RawFile, RandomModelRoundTripsToTheSameBytes) {
  std::mt19937 rng(7);
  buildRandom(app, rng);
  const Point3 centre{1.25, -3.5, 1e-7};
  ASSERT_TRUE(exportRaw(app, "a.raw", centre));
  const std::string first = readFile("rand muscle/a.raw");
  ASSERT_GT(first.size(), 300u * 1024) << "big enough to cross the reader's and writer's blocks";

  DigitizerApplication back(1, 19200, Arm::offline);
  Point3 read;
  ASSERT_TRUE(importRaw(back, "rand muscle/a.raw", read));
  EXPECT_EQ(summary(back).substr(0, summary(back).find(" @")),
            summary(app).substr(0, summary(app).find(" @")));
  ASSERT_TRUE(exportRaw(back, "b.raw", read));
  EXPECT_TRUE(readFile("rand muscle/b.raw") == first);
}

TEST_F(RawFile, LineFeedsInNamesDoNotShiftTheLinesAfterThem) {
  buildExample(app);
  app.setHeadName("two\nlines\n");
  ASSERT_TRUE(exportRaw(app, "recover1.raw", {10, 20, -5}));
  std::string expected = kExample;
  expected.replace(expected.find("\nA\n"), 3, "\ntwolines\n");
  EXPECT_EQ(readFile("M/recover1.raw"), expected);
}

TEST_F(RawFile, SavingOverAnExistingFileReplacesIt) {
  buildExample(app);
  ASSERT_EQ(mkdir("M", 0777), 0);
  writeFile("M/recover1.raw", "old contents\n");
  ASSERT_TRUE(exportRaw(app, "recover1.raw", {10, 20, -5}));
  EXPECT_EQ(readFile("M/recover1.raw"), kExample);
}

TEST_F(RawFile, MuscleFolderStaysUnderTheWorkingDirectory) {
  struct Case {
    const char* muscle;
    const char* path;
  } cases[] = {{"", "recover1.raw"}, {"/M", "M/recover1.raw"}, {"//abs", "abs/recover1.raw"}};
  for (const Case& c : cases) {
    app.setMuscleName(c.muscle);
    EXPECT_TRUE(exportRaw(app, "recover1.raw", {})) << c.muscle;
    EXPECT_TRUE(fileExists(c.path)) << c.muscle;
  }
}

// each case: the file's bytes and the model it must leave
TEST_F(RawFile, ReaderFollowsTheLineAndCountRules) {
  const std::string frame = "10\n0\n0\n0\n0\n0\n0\n0\n10\n";
  const std::string a499(499, 'a'), a600(600, 'a');
  struct Case {
    const char* what;
    std::string bytes;
    std::string summary;
  } cases[] = {
      {"three fibres in the last layer",
       "0\n0\n0\nM\n1\nA\n1\n3\n" + frame + "1\n1\n2\n3\n0\n2\n1\n1\n1\n2\n2\n2\n",
       "M|A:1,0,2 @0,0,2"},
      {"non-last layer whose third fibre has points gets a fourth",
       "0\n0\n0\nM\n1\nA\n2\n3\n" + frame + "0\n0\n1\n1\n1\n1\n1\n" + frame + "0\n",
       "M|A:0,0,1,0;0 @0,1,0"},
      {"zero heads", "1\n2\n3\nM\n0\n", "M"},
      {"negative counts skip their loops", "0\n0\n0\nM\n2\nA\n-2\nB\n1\n-1\n" + frame + "-5\n",
       "M|A:0|B:0 @1,0,0"},
      {"negative point count", "0\n0\n0\nM\n1\nA\n1\n1\n" + frame + "-3\n", "M|A:0 @0,0,0"},
      {"name over 499 characters: the rest is the next line",
       "0\n0\n0\nM\n1\n" + a600 + "\n1\n1\n" + frame + "1\n1\n1\n1\n", "M|" + a499 + ":0 @0,0,0"},
      {"name of exactly 499 characters: the line end reads as an empty line",
       "0\n0\n0\nM\n1\n" + a499 + "\n1\n", "M|" + a499 + ":0 @0,0,0"},
      {"CRLF line ends",
       "0\r\n0\r\n0\r\nM M\r\n1\r\nA b\r\n1\r\n1\r\n" +
           std::string("10\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n10\r\n") + "1\r\n1\r\n2\r\n3\r\n",
       "M M|A b:1 @0,0,0"},
      {"inner carriage returns belong to the name", "0\n0\n0\nM\r\r\n1\na\rb\n0\n",
       "M\r|a\rb:0 @0,0,0"},
      {"non-numbers read as 0, leading numbers as far as they go",
       "x\n0\n0\nM\n 2abc\nA\nlots\nB\n+1\n1\n" + frame + "3junk\n1\n1\n1\n1\n1\n1\n1\n1\n1\n",
       "M|A:0|B:3 @1,0,0"},
      {"huge head count with one head of data behind it",
       "0\n0\n0\nM\n2147483647\nA\n1\n1\n" + frame + "1\n1\n2\n3\n", "M|A:1|:0 @1,0,0"},
      {"huge fibre and point counts with no data behind them",
       "0\n0\n0\nM\n1\nA\n1\n1000000000\n" + frame + "999999999\n1\n2\n3\n4\n", "M|A:1 @0,0,0"},
      {"count that overflows long", "0\n0\n0\nM\n99999999999999999999\n", "M"},
      {"empty file", "", ""},
      {"name with a nul ends there", std::string("0\n0\n0\nab\0cd\n0\n", 14), "ab"},
  };
  for (const Case& c : cases) {
    DigitizerApplication fresh(1, 19200, Arm::offline);
    const Loaded r = load(fresh, c.bytes);
    EXPECT_TRUE(r.ok) << c.what;
    EXPECT_EQ(r.summary, c.summary) << c.what;
  }
}

TEST_F(RawFile, LoadReadsViewCentreAndPointsAsAtofWould) {
  const Loaded r = load(app,
                        "1e2\n  -2.5x\n.5\nM\n1\nA\n1\n1\n1\n2\n3\n4\n5\n6\n7\n8\n9\n1\n"
                        "0x10\ninf\n-0\n");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.viewCentre, (Point3{100, -2.5, 0.5}));
  const ReferencePoints& ref = app.referencePoints()[0][0];
  EXPECT_EQ(ref[0], (Point3{1, 2, 3}));
  EXPECT_EQ(ref[2], (Point3{7, 8, 9}));
  const Point3 p = app.heads()[0][0][0][0];
  EXPECT_EQ(p.x, 16);
  EXPECT_TRUE(std::isinf(p.y));
  EXPECT_TRUE(std::signbit(p.z));
}

TEST_F(RawFile, LoadOfAMissingFileOrAFolderChangesNothing) {
  buildExample(app);
  for (const char* path : {"no-such.raw", ".", "missing/dir/x.raw"}) {
    Point3 centre{1, 2, 3};
    EXPECT_FALSE(importRaw(app, path, centre)) << path;
    EXPECT_EQ(centre, (Point3{1, 2, 3}));
    EXPECT_EQ(summary(app), "M|A:2,0 @0,0,1");
  }
}

// a fibre's count reserves its room before its points come, but never more than the rest
// of the file could hold: a short file announcing two billion points costs little memory
TEST_F(RawFile, FibreRoomFollowsTheCountWithinTheFileSize) {
  const std::string frame = "10\n0\n0\n0\n0\n0\n0\n0\n10\n";
  std::string points;
  for (int k = 0; k < 300; ++k) points += "1\n2\n3\n";
  const struct {
    const char* what;
    std::string count;
    std::size_t size, atMostRoom;
  } cases[] = {
      {"count that matches", "300\n", 300, 300},
      {"count beyond the data", "2000000000\n", 300, 2000 / 6},
  };
  for (const auto& c : cases) {
    DigitizerApplication fresh(1, 19200, Arm::offline);
    load(fresh, "0\n0\n0\nM\n1\nA\n1\n1\n" + frame + c.count + points);
    ASSERT_EQ(fresh.heads().size(), 1u) << c.what;
    const Fibre& fibre = fresh.heads()[0][0][0];
    EXPECT_EQ(fibre.size(), c.size) << c.what;
    EXPECT_LE(fibre.capacity(), c.atMostRoom) << c.what;
  }
}

// every prefix of a real file loads without reading past it; the model grows with the
// prefix, and only a file cut before its last value says that it ended early
TEST_F(RawFile, EveryTruncationOfARealFileLoadsWhatItHolds) {
  app.setMuscleName("T");
  app.addHead();
  app.setHeadName("A");
  app.appendStoredPoint(0, 0, 0, {1, 2, 3});
  app.addLayer();
  app.appendStoredPoint(0, 1, 0, {4, 5, 6});
  app.appendStoredPoint(0, 1, 0, {7, 8, 9});
  app.addHead();
  app.setHeadName("B");
  ASSERT_TRUE(exportRaw(app, "full.raw", {1, 2, 3}));
  const std::string full = readFile("T/full.raw");
  std::size_t previousPoints = 0;
  DigitizerApplication part(1, 19200, Arm::offline);  // every load starts by clearing it
  for (std::size_t n = 0; n <= full.size(); ++n) {
    const Loaded r = load(part, full.substr(0, n));
    ASSERT_TRUE(r.ok) << n;
    std::size_t points = 0;
    for (const Head& h : part.heads())
      for (const Layer& l : h)
        for (const Fibre& f : l) points += f.size();
    EXPECT_GE(points, previousPoints) << n;
    previousPoints = points;
    const bool complete = n + 1 >= full.size();
    EXPECT_EQ(r.log.empty(), complete) << n << ": " << r.log;
    if (complete) {
      EXPECT_EQ(r.summary, "T|A:1,0;2|B:0 @1,0,0");
      EXPECT_EQ(r.viewCentre, (Point3{1, 2, 3}));
    }
  }
  EXPECT_EQ(previousPoints, 3u);
}

// a save that cannot finish leaves the previous file as it was and says so
class RawFileSaveFailure : public RawFile {
 protected:
  void SetUp() override {
    buildExample(app);
    ASSERT_EQ(mkdir("M", 0777), 0);
    writeFile("M/recover1.raw", "previous\n");
  }
  // runs exportRaw in a child whose files may not grow beyond limit bytes; returns the
  // child's wait status (exit code 1 for true, 0 for false)
  int saveWithFileSizeLimit(rlim_t limit, bool killOnExcess) {
    for (int k = 0; k < 2000; ++k) app.appendStoredPoint(0, 0, 1, {1.0 * k, 2, 3});
    const pid_t pid = fork();
    if (pid == 0) {
      signal(SIGXFSZ, killOnExcess ? SIG_DFL : SIG_IGN);
      const rlimit r{limit, limit};
      setrlimit(RLIMIT_FSIZE, &r);
      _exit(exportRaw(app, "recover1.raw", {}) ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }
};

TEST_F(RawFileSaveFailure, FolderThatCannotBeCreated) {
  writeFile("blocked", "a regular file where the folder should be");
  app.setMuscleName("blocked");
  EXPECT_FALSE(exportRaw(app, "recover1.raw", {}));
  app.setMuscleName("blocked/sub");
  EXPECT_FALSE(exportRaw(app, "recover1.raw", {}));
  EXPECT_EQ(readFile("blocked"), "a regular file where the folder should be");
}

TEST_F(RawFileSaveFailure, TargetThatCannotBeReplaced) {
  ASSERT_EQ(mkdir("M/recover2.raw", 0777), 0);
  EXPECT_FALSE(exportRaw(app, "recover2.raw", {}));
  EXPECT_FALSE(fileExists("M/recover2.raw.tmp"));
}

TEST_F(RawFileSaveFailure, DeviceFullReturnsFalseAndKeepsThePreviousFile) {
  const int status = saveWithFileSizeLimit(4096, false);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a short write must not report success";
  EXPECT_EQ(readFile("M/recover1.raw"), "previous\n");
  EXPECT_FALSE(fileExists("M/recover1.raw.tmp"));
}

TEST_F(RawFileSaveFailure, InterruptionBeforeTheRenameKeepsThePreviousFile) {
  const int status = saveWithFileSizeLimit(4096, true);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(readFile("M/recover1.raw"), "previous\n");
  // the next save clears the leftover and completes
  ASSERT_TRUE(exportRaw(app, "recover1.raw", {}));
  EXPECT_NE(readFile("M/recover1.raw"), "previous\n");
  EXPECT_FALSE(fileExists("M/recover1.raw.tmp"));
}

TEST(RawFileDevice, WritesToAFullDeviceFail) {
  // the writer's own file is always a fresh one, so prove the write path on /dev/full
  // through a name that resolves there
  TempDir dir;
  ScopedChdir cwd(dir.path());
  ASSERT_EQ(mkdir("M", 0777), 0);
  ASSERT_EQ(symlink("/dev/full", "M/recover1.raw.tmp"), 0);
  DigitizerApplication app(1, 19200, DigitizerApplication::ArmLink::offline);
  app.setMuscleName("M");
  app.addHead();
  EXPECT_FALSE(exportRaw(app, "recover1.raw", {}));
  EXPECT_FALSE(fileExists("M/recover1.raw"));
}
}  // namespace
