// point files: the exact bytes written, the reader's line rules, the model a load leaves,
// truncated and absurd files, and saves that fail or are interrupted.
#include "files/raw_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>

#include "files/file_io.h"
#include "tests/files/model_summary.h"
#include "tests/files/muscle_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// the 25-line example: muscle M, head A, default frame, fibres (1,2,3) (1.5,2,3) and empty
const char kExample[] =
    "10.000000\n20.000000\n-5.000000\nM\n1\nA\n1\n2\n"
    "10.000000\n0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n"
    "10.000000\n"
    "2\n1.000000\n2.000000\n3.000000\n1.500000\n2.000000\n3.000000\n0\n";

// a model grown the way the shell grows one: points into the last fibre, fibres finished
// by opening the next, some layers left on a fibre with points
Muscle randomMuscle(std::mt19937& rng) {
  std::uniform_real_distribution<double> coord(-500, 500);
  std::uniform_int_distribution<int> small(0, 4);
  auto point = [&] { return Point3{coord(rng), coord(rng), coord(rng)}; };
  Muscle m;
  m.name = "rand muscle";
  for (int h = 0; h < 3; ++h) {
    addHead(m, "head " + std::to_string(h) + " x");
    const int layers = 1 + small(rng);
    for (int l = 0; l < layers; ++l) {
      Layer& layer = l ? addLayer(m) : lastLayer(m);
      for (Point3& p : layer.frame) p = point();
      const int fibres = 1 + 3 * small(rng);
      for (int f = 0; f < fibres; ++f) {
        if (f) layer.fibres.emplace_back();
        const int points = small(rng) == 0 ? 0 : 1 + int(rng() % 1200);
        for (int k = 0; k < points; ++k) layer.fibres.back().push_back(point());
      }
    }
  }
  return m;
}

struct Loaded {
  bool ok;
  std::string summary;
  Point3 viewCentre;
  RawLoadResult result;
};

// the summary is of the muscle as the window shows it after the load (or as it stays)
Loaded load(Muscle& muscle, const std::string& bytes, Point3 viewCentre = {}) {
  writeFile("in.raw", bytes);
  const RawLoadResult r = importRaw("in.raw", muscle, viewCentre);
  return {bool(r), shown(muscle), viewCentre, r};
}

class RawFile : public ::testing::Test {
 protected:
  TempDir dir;
  ScopedChdir cwd{dir.path()};
  Muscle app;
};

TEST_F(RawFile, WritesTheExampleByteForByteAndReadsItBack) {
  app = exampleMuscle();
  LogCapture log;
  ASSERT_TRUE(exportRaw(app, "recover1.raw", {10, 20, -5}));
  EXPECT_EQ(readFile("M/recover1.raw"), kExample);
  EXPECT_FALSE(fileExists("M/recover1.raw.tmp"));

  Muscle back;
  Point3 centre;
  ASSERT_TRUE(importRaw("M/recover1.raw", back, centre));
  EXPECT_EQ(log.text(), "") << "the shell reports the outcome, not the files";
  EXPECT_EQ(shown(back), "M|A:2,0 @0,0,1");
  EXPECT_EQ(back.heads[0].layers[0].fibres[0][1], (Point3{1.5, 2, 3}));
  EXPECT_EQ(centre, (Point3{10, 20, -5}));
}

TEST_F(RawFile, SingleHeadIs18LinesAndTinyNegativesKeepTheirSign) {
  app.name = "M";
  addHead(app);
  ASSERT_TRUE(exportRaw(app, "recover2.raw", {-0.0000001, 150, -0.25}));
  EXPECT_EQ(readFile("M/recover2.raw"),
            "-0.000000\n150.000000\n-0.250000\nM\n1\n\n1\n1\n"
            "10.000000\n0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n"
            "10.000000\n0\n");
}

TEST_F(RawFile, RandomModelRoundTripsToTheSameBytes) {
  std::mt19937 rng(7);
  app = randomMuscle(rng);
  const Point3 centre{1.25, -3.5, 1e-7};
  ASSERT_TRUE(exportRaw(app, "a.raw", centre));
  const std::string first = readFile("rand muscle/a.raw");
  ASSERT_GT(first.size(), 300u * 1024) << "big enough to cross the reader's and writer's blocks";

  Muscle back;
  Point3 read;
  ASSERT_TRUE(importRaw("rand muscle/a.raw", back, read));
  EXPECT_EQ(summary(back), summary(app));
  ASSERT_TRUE(exportRaw(back, "b.raw", read));
  EXPECT_TRUE(readFile("rand muscle/b.raw") == first);
}

TEST_F(RawFile, LineFeedsInNamesDoNotShiftTheLinesAfterThem) {
  app = exampleMuscle();
  app.heads[0].name = "two\nlines\n";
  ASSERT_TRUE(exportRaw(app, "recover1.raw", {10, 20, -5}));
  std::string expected = kExample;
  expected.replace(expected.find("\nA\n"), 3, "\ntwolines\n");
  EXPECT_EQ(readFile("M/recover1.raw"), expected);
}

// a file of that name that this process did not write belongs to an earlier session: it
// is kept under a name with its time, and only this session's own files are replaced
TEST_F(RawFile, SavingOverAnEarlierSessionsFileKeepsIt) {
  app = exampleMuscle();
  ASSERT_EQ(mkdir("M", 0777), 0);
  writeFile("M/recover1.raw", "old contents\n");
  writeFile("M/recover2.raw", "older contents\n");
  std::tm t{};
  t.tm_year = 2026 - 1900, t.tm_mon = 11, t.tm_mday = 12, t.tm_hour = 14, t.tm_min = 3,
  t.tm_sec = 55, t.tm_isdst = -1;
  const std::time_t when = std::mktime(&t);
  const timeval times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimes("M/recover1.raw", times), 0);
  ASSERT_EQ(utimes("M/recover2.raw", times), 0);
  EXPECT_EQ(earlierSessionName("recover1.raw", when), "recover1 2026-12-12 14-03-55.raw");
  // the same second's name already taken by another file: a number keeps both
  writeFile("M/recover2 2026-12-12 14-03-55.raw", "a third file\n");

  const RawSaveResult first = exportRaw(app, "recover1.raw", {10, 20, -5});
  ASSERT_TRUE(first);
  EXPECT_EQ(first.path, "M/recover1.raw");
  EXPECT_EQ(first.keptEarlier, "M/recover1 2026-12-12 14-03-55.raw");
  EXPECT_EQ(readFile("M/recover1.raw"), kExample);
  EXPECT_EQ(readFile("M/recover1 2026-12-12 14-03-55.raw"), "old contents\n");

  const RawSaveResult second = exportRaw(app, "recover2.raw", {10, 20, -5});
  ASSERT_TRUE(second);
  EXPECT_EQ(second.keptEarlier, "M/recover2 2026-12-12 14-03-55 (2).raw");
  EXPECT_EQ(readFile("M/recover2 2026-12-12 14-03-55 (2).raw"), "older contents\n");
  EXPECT_EQ(readFile("M/recover2 2026-12-12 14-03-55.raw"), "a third file\n");

  // this session's own file is simply replaced
  app.heads[0].layers[0].fibres[1].push_back({4, 5, 6});
  const RawSaveResult again = exportRaw(app, "recover1.raw", {10, 20, -5});
  ASSERT_TRUE(again);
  EXPECT_EQ(again.keptEarlier, "");
  EXPECT_EQ(readFile("M/recover1 2026-12-12 14-03-55.raw"), "old contents\n");
}

// two sessions on one folder: a file this session wrote that another session has saved
// over since (a new file renamed into place, or the same one rewritten) is that session's
// work, kept before this session saves; one left alone is simply replaced
TEST_F(RawFile, AFileAnotherSessionSavedOverIsKept) {
  app = exampleMuscle();
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "rewritten in place" : "renamed over");
    ASSERT_TRUE(exportRaw(app, "recover1.raw", {10, 20, -5}));
    ASSERT_EQ(exportRaw(app, "recover1.raw", {10, 20, -5}).keptEarlier, "");
    const std::string other = std::string(kExample) + "the other session's fibre\n";
    if (inPlace) {
      std::FILE* f = std::fopen("M/recover1.raw", "r+");
      ASSERT_NE(f, nullptr);
      std::fputs(other.c_str(), f);
      std::fclose(f);
    } else {
      writeFile("M/theirs.tmp", other);
      ASSERT_EQ(std::rename("M/theirs.tmp", "M/recover1.raw"), 0);
    }
    const RawSaveResult ours = exportRaw(app, "recover1.raw", {10, 20, -5});
    ASSERT_TRUE(ours);
    ASSERT_EQ(ours.keptEarlier.rfind("M/recover1 ", 0), 0u) << ours.keptEarlier;
    EXPECT_EQ(readFile(ours.keptEarlier), other);
    EXPECT_EQ(readFile("M/recover1.raw"), kExample);
    std::remove(ours.keptEarlier.c_str());
  }
}

// the muscle folder is the name itself, directly in the working directory; a name that
// cannot be such a folder (one read from a file) leaves the files in the working directory
TEST_F(RawFile, MuscleFolderStaysDirectlyInTheWorkingDirectory) {
  struct Case {
    std::string muscle;
    const char* path;
  } cases[] = {{"M", "M/recover1.raw"},
               {"caf\xC3\xA9 \xCE\xBC", "caf\xC3\xA9 \xCE\xBC/recover1.raw"},
               {"", "recover1.raw"},
               {"/M", "recover1.raw"},
               {"..", "recover1.raw"},
               {"../x", "recover1.raw"},
               {std::string(300, 'a'), "recover1.raw"}};
  for (const Case& c : cases) {
    app.name = c.muscle;
    const RawSaveResult r = exportRaw(app, "recover1.raw", {});
    EXPECT_TRUE(r) << c.muscle;
    EXPECT_EQ(r.path, c.path);
    EXPECT_TRUE(fileExists(c.path)) << c.muscle;
  }
}

// each case: the file's bytes and the model it must leave
TEST_F(RawFile, ReaderFollowsTheLineAndCountRules) {
  const std::string frame = "10\n0\n0\n0\n0\n0\n0\n0\n10\n";
  const std::string a499(499, 'a');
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
      {"CRLF line ends",
       "0\r\n0\r\n0\r\nM M\r\n1\r\nA b\r\n1\r\n1\r\n" +
           std::string("10\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n10\r\n") + "1\r\n1\r\n2\r\n3\r\n",
       "M M|A b:1 @0,0,0"},
      {"inner carriage returns belong to the name", "0\n0\n0\nM\r\r\n1\na\rb\n0\n",
       "M\r|a\rb:0 @0,0,0"},
      {"leading numbers as far as they go",
       "1\n0\n0\nM\n 2abc\nA\n0 layers\nB\n+1\n1\n" + frame + "3junk\n1\n1\n1\n1\n1\n1\n1\n1\n1\n",
       "M|A:0|B:3 @1,0,0"},
      {"huge head count with one head of data behind it",
       "0\n0\n0\nM\n2147483647\nA\n1\n1\n" + frame + "1\n1\n2\n3\n", "M|A:1|:0 @1,0,0"},
      {"huge fibre and point counts with no data behind them",
       "0\n0\n0\nM\n1\nA\n1\n1000000000\n" + frame + "999999999\n1\n2\n3\n4\n", "M|A:1 @0,0,0"},
      {"count that overflows long", "0\n0\n0\nM\n99999999999999999999\n", "M"},
      {"name with a nul ends there", std::string("0\n0\n0\nab\0cd\n0\n", 14), "ab"},
  };
  for (const Case& c : cases) {
    Muscle fresh;
    const Loaded r = load(fresh, c.bytes);
    EXPECT_TRUE(r.ok) << c.what;
    EXPECT_EQ(r.summary, c.summary) << c.what;
  }
}

// what is not a point file, or not one that can be loaded, is refused with the line of
// the finding, and the model and the view centre on screen stay as they were
TEST_F(RawFile, RefusedFilesNameTheLineAndKeepTheModel) {
  const std::string frame = "10\n0\n0\n0\n0\n0\n0\n0\n10\n";
  const std::string head = "0\n0\n0\nM\n1\nA\n1\n1\n";
  std::string binary;
  std::mt19937 rng(3);
  for (int i = 0; i < 4096; ++i) binary += char(rng());
  binary[0] = '\x89';  // as an image file starts
  struct Case {
    const char* what;
    std::string bytes;
    std::string reason;
    long line;
  } cases[] = {
      {"empty file", "", "the file is empty", 0},
      {"binary", binary, "a line without a number where a number belongs", 1},
      {"text that is not a point file", "hello\nworld\n",
       "a line without a number where a number belongs", 1},
      {"header ends early", "0\n0\n0\nM\n", "the file ends within its first five lines", 5},
      {"a name where the head count belongs", "0\n0\n0\nM\nA\n",
       "a line without a count where a count belongs", 5},
      {"blank line where a count belongs", head.substr(0, 12) + "\n",
       "a line without a count where a count belongs", 7},
      {"nan view centre", "0\nnan\n0\nM\n0\n", "a number that is not finite", 2},
      {"infinite reference point", head + "10\n0\ninf\n", "a number that is not finite", 11},
      {"overflowing point", head + frame + "1\n1\n1e999\n1\n", "a number that is not finite", 20},
      {"a head name over 499 characters", "0\n0\n0\nM\n1\n" + std::string(600, 'a') + "\n1\n",
       "a line without a count where a count belongs", 7},
  };
  app = exampleMuscle();
  const std::string before = shown(app);
  for (const Case& c : cases) {
    const Point3 centre{7, 8, 9};
    const Loaded r = load(app, c.bytes, centre);
    EXPECT_EQ(r.result.outcome, RawLoadOutcome::refused) << c.what;
    EXPECT_EQ(r.result.reason, c.reason) << c.what;
    EXPECT_EQ(r.result.line, c.line) << c.what;
    EXPECT_EQ(r.summary, before) << c.what;
    EXPECT_EQ(r.viewCentre, centre) << c.what;
  }
}

// only regular files are read: a FIFO is refused at once instead of waiting for a writer
TEST_F(RawFile, OnlyRegularFilesAreOpened) {
  ASSERT_EQ(mkfifo("pipe.raw", 0666), 0);
  app = exampleMuscle();
  Point3 centre;
  for (const char* path : {"pipe.raw", "/dev/null", "."}) {
    const RawLoadResult r = importRaw(path, app, centre);
    EXPECT_EQ(r.outcome, RawLoadOutcome::refused) << path;
    EXPECT_EQ(r.reason, "not a regular file") << path;
  }
  EXPECT_EQ(importRaw("missing.raw", app, centre).reason, "No such file or directory");
  EXPECT_EQ(shown(app), "M|A:2,0 @0,0,1");
}

TEST_F(RawFile, LoadReadsViewCentreAndPointsAsAtofWould) {
  const Loaded r = load(app,
                        "1e2\n  -2.5x\n.5\nM\n1\nA\n1\n1\n1\n2\n3\n4\n5\n6\n7\n8\n9\n1\n"
                        "0x10\n +3e1\n-0\n");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.viewCentre, (Point3{100, -2.5, 0.5}));
  const ReferencePoints& ref = app.heads[0].layers[0].frame;
  EXPECT_EQ(ref[0], (Point3{1, 2, 3}));
  EXPECT_EQ(ref[2], (Point3{7, 8, 9}));
  const Point3 p = app.heads[0].layers[0].fibres[0][0];
  EXPECT_EQ(p.x, 16);
  EXPECT_EQ(p.y, 30);
  EXPECT_TRUE(std::signbit(p.z));
}

TEST_F(RawFile, LoadOfAMissingFileOrAFolderChangesNothing) {
  app = exampleMuscle();
  for (const char* path : {"no-such.raw", ".", "missing/dir/x.raw"}) {
    Point3 centre{1, 2, 3};
    EXPECT_FALSE(importRaw(path, app, centre)) << path;
    EXPECT_EQ(centre, (Point3{1, 2, 3}));
    EXPECT_EQ(shown(app), "M|A:2,0 @0,0,1");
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
    Muscle fresh;
    load(fresh, "0\n0\n0\nM\n1\nA\n1\n1\n" + frame + c.count + points);
    ASSERT_EQ(fresh.heads.size(), 1u) << c.what;
    const Fibre& fibre = fresh.heads[0].layers[0].fibres[0];
    EXPECT_EQ(fibre.size(), c.size) << c.what;
    EXPECT_LE(fibre.capacity(), c.atMostRoom) << c.what;
  }
}

// every prefix of a real file past its first five lines loads without reading past it; the
// model grows with the prefix, and only a file cut before its last value says that it
// ended early, with the line where the data stops
TEST_F(RawFile, EveryTruncationOfARealFileLoadsWhatItHolds) {
  app.name = "T";
  addHead(app, "A").layers[0].fibres[0] = {{1, 2, 3}};
  addLayer(app).fibres = {{{4, 5, 6}, {7, 8, 9}}};
  addHead(app, "B");
  ASSERT_TRUE(exportRaw(app, "full.raw", {1, 2, 3}));
  const std::string full = readFile("T/full.raw");
  std::size_t previousPoints = 0;
  Muscle part;  // every load replaces it
  for (std::size_t n = 0; n <= full.size(); ++n) {
    const std::string prefix = full.substr(0, n);
    const Loaded r = load(part, prefix);
    const long lines = long(std::count(prefix.begin(), prefix.end(), '\n')) +
                       (prefix.empty() || prefix.back() == '\n' ? 0 : 1);
    if (lines < 5) {
      EXPECT_EQ(r.result.outcome, RawLoadOutcome::refused) << n;
      continue;
    }
    ASSERT_TRUE(r.ok) << n << ": " << r.result.reason;
    std::size_t points = 0;
    for (const Head& h : part.heads)
      for (const Layer& l : h.layers)
        for (const Fibre& f : l.fibres) points += f.size();
    EXPECT_GE(points, previousPoints) << n;
    previousPoints = points;
    const bool complete = n + 1 >= full.size();
    EXPECT_EQ(r.result.outcome == RawLoadOutcome::loaded, complete) << n << ": " << r.result.reason;
    if (!complete) {
      EXPECT_EQ(r.result.reason, "the file ends before its counts say");
      EXPECT_EQ(r.result.line, lines + 1) << n;
    }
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
    app = exampleMuscle();
    ASSERT_EQ(mkdir("M", 0777), 0);
    writeFile("M/recover1.raw", "previous\n");
  }
  // runs exportRaw in a child whose files may not grow beyond limit bytes; returns the
  // child's wait status (exit code 1 for true, 0 for false)
  int saveWithFileSizeLimit(rlim_t limit, bool killOnExcess) {
    for (int k = 0; k < 2000; ++k) app.heads[0].layers[0].fibres[1].push_back({1.0 * k, 2, 3});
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
  app.name = "blocked";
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

// a save that reports success has reached the device with its folder entries: the file's
// data, then the rename, then the folder holding it, and a new muscle folder in the
// working directory before anything goes into it
std::vector<std::string> fileCalls;
TEST(RawFileSync, FolderEntriesAreSyncedInOrder) {
  TempDir dir;
  ScopedChdir cwd(dir.path());
  Muscle app;
  app.name = "M";
  addHead(app);
  fileCalls.clear();
  setFileIoObserver(
      [](const char* op, const char* path) { fileCalls.push_back(std::string(op) + " " + path); });
  ASSERT_TRUE(exportRaw(app, "recover1.raw", {}));
  ASSERT_TRUE(exportRaw(app, "recover1.raw", {}));
  setFileIoObserver(nullptr);
  const std::vector<std::string> expected = {
      "mkdir M", "syncFolder .", "create M/recover1.raw.tmp", "sync ", "rename M/recover1.raw",
      "syncFolder M",
      // the folder exists now: nothing new in the working directory to sync
      "mkdir M", "create M/recover1.raw.tmp", "sync ", "rename M/recover1.raw", "syncFolder M"};
  EXPECT_EQ(fileCalls, expected);
}

TEST(RawFileTemporary, APlantedLinkIsNeverWrittenThrough) {
  TempDir dir;
  ScopedChdir cwd(dir.path());
  ASSERT_EQ(mkdir("M", 0777), 0);
  writeFile("victim", "must stay\n");
  ASSERT_EQ(symlink("../victim", "M/recover1.raw.tmp"), 0);
  Muscle app;
  app.name = "M";
  addHead(app);
  ASSERT_TRUE(exportRaw(app, "recover1.raw", {}));
  EXPECT_EQ(readFile("victim"), "must stay\n");
  struct stat st;
  ASSERT_EQ(lstat("M/recover1.raw", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_FALSE(fileExists("M/recover1.raw.tmp"));
}

// what a save reports when it fails: the file and the OS's reason
TEST(RawFileSaveResult, FailuresNameThePathAndTheReason) {
  TempDir dir;
  ScopedChdir cwd(dir.path());
  Muscle app;
  addHead(app);
  writeFile("blocked", "a file where the folder should be");
  app.name = "blocked";
  RawSaveResult r = exportRaw(app, "recover1.raw", {});
  EXPECT_FALSE(r);
  EXPECT_EQ(r.path, "blocked/recover1.raw");
  EXPECT_EQ(r.error, ENOTDIR);
  app.name = "M";
  ASSERT_EQ(mkdir("M", 0777), 0);
  ASSERT_EQ(mkdir("M/recover2.raw", 0777), 0);
  r = exportRaw(app, "recover2.raw", {});
  EXPECT_FALSE(r);
  EXPECT_EQ(r.error, EISDIR);
}
}  // namespace
