// stelvane calibrate and stelvane arm on the virtual arm with a miscalibrated stylus: the
// programs themselves, connecting through COM1 in their working directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "arm/tip_offset_file.h"
#include "tests/support/gui_session.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/running_arm.h"

namespace {
bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// the virtual arm at 115200 baud, linked as COM1 in a fresh working directory
struct Bench {
  explicit Bench(double d5, double d4, double a5) : arm(options(d5, d4, a5)) {
    EXPECT_EQ(symlink(arm.slavePath().c_str(), dir.file("COM1").c_str()), 0);
  }
  static VirtualArmOptions options(double d5, double d4, double a5) {
    VirtualArmOptions o;
    o.baud = 115200;
    o.stylusD5 = d5, o.stylusD4 = d4, o.stylusA5 = a5;
    return o;
  }
  // a stelvane command at the arm's rate. the link's 100 ms time-outs are shorter than
  // the stalls a busy machine can give a process: a connection that timed out is tried
  // again (a fault of the arm would fail every attempt)
  ProgramResult stelvane(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {builtBinary("stelvane"), args[0], "1", "115200"};
    argv.insert(argv.end(), args.begin() + 1, args.end());
    ProgramResult r;
    for (int attempt = 0; attempt < 3; ++attempt) {
      r = runProgram(argv);
      if (!has(r.err, "unable to connect")) break;
    }
    return r;
  }
  TempDir dir;
  ScopedChdir here{dir.path()};
  RunningArm arm;
};

// the last "tip X Y Z" the live line showed
Point3 lastTip(const std::string& out) {
  Point3 p{1e9, 1e9, 1e9};
  const size_t at = out.rfind("tip ");
  if (at != std::string::npos) std::sscanf(out.c_str() + at, "tip %lf %lf %lf", &p.x, &p.y, &p.z);
  return p;
}
}  // namespace

// known stylus offsets, none and several millimetres: calibrate recovers them within
// 0.1 mm, writes SVTIP.DAT on top of what was in force (the old file kept as .bak), and
// the arm check afterwards finds the tip on the pivot point within 0.3 mm
TEST(StelvaneCalibrate, RecoversKnownStylusOffsets) {
  const struct {
    double d5, d4, a5;
    const char* oldFile;  // SVTIP.DAT before, nullptr for none
  } cases[] = {{0, 0, 0, nullptr},
               {3, -2, 1, nullptr},
               {-4.5, 2.5, 6, nullptr},
               {3, 0, -1.5, "# stylus 2\nD5Delta=0.05\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d5 << " " << c.d4 << " " << c.a5);
    Bench bench(c.d5, c.d4, c.a5);
    if (c.oldFile) writeFile("SVTIP.DAT", c.oldFile);

    // the arm holds button 1 from the sweep's first pose until calibrate has seen it
    bench.arm.send("pivot 300 0 100 30");
    const ProgramResult r = bench.stelvane({"calibrate"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(bench.arm.result(), "ok pivoted 60 poses about 300.000 0.000 100.000");
    EXPECT_TRUE(has(r.out, "Waiting for button 1")) << r.out;
    EXPECT_TRUE(has(r.out, "Wrote SVTIP.DAT")) << r.out;

    const TipOffsetReading written = readTipOffsetFile("SVTIP.DAT");
    ASSERT_TRUE(written.found);
    EXPECT_TRUE(written.ignored.empty());
    EXPECT_NEAR(written.offsets.d5Delta * 25.4, c.d5, 0.1);
    EXPECT_NEAR(written.offsets.d4Delta * 25.4, c.d4, 0.1);
    EXPECT_NEAR(written.offsets.a5Delta * 25.4, c.a5, 0.1);
    if (c.oldFile) {
      EXPECT_EQ(readFile("SVTIP.DAT.bak"), c.oldFile);
      EXPECT_EQ(readFile("SVTIP.DAT").rfind("# stylus 2\nD5Delta=", 0), 0u);
    } else {
      EXPECT_FALSE(fileExists("SVTIP.DAT.bak"));
    }

    // the tip back on the point: the arm check reads the file and sees it there
    ASSERT_EQ(bench.arm.command("move 300 0 100").rfind("ok ", 0), 0u);
    const ProgramResult check = bench.stelvane({"arm"});
    ASSERT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_TRUE(has(check.out, "Stylus corrections from SVTIP.DAT")) << check.out;
    EXPECT_TRUE(has(check.out, "205  Format DH0.5")) << check.out;
    const Point3 tip = lastTip(check.out);
    EXPECT_LT(length(tip - Point3{300, 0, 100}), 0.3) << check.out;
  }
}

// what cannot give a trustworthy calibration writes nothing and says why
TEST(StelvaneCalibrate, RefusesSweepsThatCannotBeTrusted) {
  const struct {
    const char* sweep;
    const char* reason;
  } cases[] = {
      {"pivot 300 0 100 2", "the stylus turned too little"},
      {"pivot 300 0 100 30 6", "too few samples"},
      {"pivot 300 0 100 30 60 3", "the tip may have slipped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sweep);
    Bench bench(3, -2, 1);
    writeFile("SVTIP.DAT", "D5Delta=0.01\n");
    bench.arm.send(c.sweep);
    const ProgramResult r = bench.stelvane({"calibrate"});
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_TRUE(has(r.err, c.reason)) << r.err;
    EXPECT_TRUE(has(r.err, "nothing written")) << r.err;
    EXPECT_EQ(readFile("SVTIP.DAT"), "D5Delta=0.01\n");
    EXPECT_FALSE(fileExists("SVTIP.DAT.bak"));
  }
}

// --check only measures: it tells whether a calibration would help and writes nothing
TEST(StelvaneCalibrate, CheckMeasuresWithoutWriting) {
  const struct {
    double d5;
    const char* sweep;
    int status;
    const char* verdict;
  } cases[] = {{4, "pivot 300 0 100 30", 1, "A calibration would help"},
               {0, "pivot 300 0 100 30", 0, "The stylus is calibrated"},
               {0, "pivot 300 0 100 30 60 3", 2, "did the tip stay in the hole?"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sweep);
    Bench bench(c.d5, 0, 0);
    bench.arm.send(c.sweep);
    const ProgramResult r = bench.stelvane({"calibrate", "--check"});
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_TRUE(has(r.out, c.verdict)) << r.out;
    EXPECT_FALSE(fileExists("SVTIP.DAT"));
  }
}

// the arm check shows what SVTIP.DAT applied and every line of it that was ignored
TEST(StelvaneArm, ShowsTheCorrectionsAndTheIgnoredLines) {
  Bench bench(0, 0, 0);
  writeFile("SVTIP.DAT", "D5Delta 1e40\nA5Delta=0.1\nD4Delta=abc\nd5delta 0.2\n");
  const ProgramResult r = bench.stelvane({"arm"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "Connected to the arm at COM1, 115200 baud.")) << r.out;
  EXPECT_TRUE(has(r.out, "  A5Delta   +0.100000 in     +2.540 mm")) << r.out;
  EXPECT_TRUE(has(r.out, "  D5Delta   +0.000000 in     +0.000 mm")) << r.out;
  EXPECT_TRUE(has(r.out,
                  "  line 1 ignored: 1e+40 inches is more than a stylus can be off by "
                  "(3 inches at most): \"D5Delta 1e40\"\n"))
      << r.out;
  EXPECT_TRUE(has(r.out, "  line 3 ignored: not a number: \"D4Delta=abc\"\n")) << r.out;
  // a key in the wrong case has no effect: said so, not passed over
  EXPECT_TRUE(has(r.out, "  line 4 ignored: unknown key \"d5delta\"")) << r.out;
  // link 6's offset is the stylus as built: the absurd value was not taken
  EXPECT_TRUE(has(r.out, "     6   -90.000      2.540     88.900\n")) << r.out;
  EXPECT_TRUE(std::isfinite(lastTip(r.out).x)) << r.out;

  const ProgramResult half = runProgram({builtBinary("stelvane"), "arm", "1"});
  EXPECT_EQ(half.status, 2);
  EXPECT_EQ(half.err, "stelvane: arm: give the port and the baud rate, or neither\n");
}
