// stelvane verify and calibrate-arm on the virtual arm built with kinematic errors: the
// verification fails, the calibration from its recorded session fixes the arm, and the
// verification then passes; the recorded session evaluates again without the arm.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "arm/arm_correction_file.h"
#include "tests/support/gui_session.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/running_arm.h"

namespace {
bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The baud rate set here has to match the "115200" that Bench::stelvane puts on every command line
// it runs.
VirtualArmOptions faultyArm() {
  VirtualArmOptions o;
  o.baud = 115200;
  o.kinematicMm = 0.3;
  o.kinematicDegrees = 0.1;
  return o;
}

// Members are built in declaration order before the constructor body runs: the temporary
// directory, then the move into it, then the running arm. Relative files such as session.txt,
// SVARM.DAT and arm-verification.log therefore land in the test's own directory.
struct Bench {
  // symlink returns 0 on success; the link gives the arm's serial device the name COM1 inside the
  // test directory.
  Bench() { EXPECT_EQ(symlink(arm.slavePath().c_str(), dir.file("COM1").c_str()), 0); }
  ProgramResult stelvane(std::vector<std::string> args) {
    // The two values go right after the subcommand, and then the binary goes in front. For
    // example, {"verify", "--test", ...} becomes {binary, "verify", "1", "115200", "--test", ...}.
    // This needs args to be non-empty.
    args.insert(args.begin() + 1, {"1", "115200"});
    args.insert(args.begin(), builtBinary("stelvane"));
    ProgramResult r;
    // The program runs at most three times and is retried only while stderr reports "unable to
    // connect". The last result is returned whether it connected or not.
    for (int attempt = 0; attempt < 3; ++attempt) {
      r = runProgram(args);
      if (!has(r.err, "unable to connect")) break;
    }
    return r;
  }
  // the sockets the arm's hand visits: four places, then a 300 mm gauge at two positions
  void touchSockets() {
    for (const char* p : {"300 0 100", "200 250 0", "350 -200 200", "150 -250 -50", "250 -150 50",
                          "250 150 50", "200 120 200", "200 -180 200"}) {
      // Eight positions give eight clicks, which the first test expects to see as "Place 8 of 8".
      arm.send(std::string("articulate ") + p + " 30 12");
      arm.send("click 2");
    }
  }
  TempDir dir;
  ScopedChdir here{dir.path()};
  RunningArm arm{faultyArm()};
};

// The file name that follows "--record" must stay the last element, because the second run swaps
// it out through back().
const std::vector<std::string> kVerify = {"verify",
                                          "--test",
                                          "single-point",
                                          "--test",
                                          "length",
                                          "--places",
                                          "4",
                                          "--length",
                                          "300",
                                          "--length-positions",
                                          "2",
                                          "--limit-two-sigma",
                                          "0.25",
                                          "--limit-length",
                                          "0.15",
                                          "--record",
                                          "session.txt"};
}  // namespace

TEST(StelvaneVerify, FailsOnAFaultyArmPassesOnceCalibrated) {
  Bench bench;
  bench.touchSockets();
  const ProgramResult first = bench.stelvane(kVerify);
  // A failed verdict gives exit status 1. This is distinct from the 2 that calibrate-arm returns
  // when it refuses.
  EXPECT_EQ(first.status, 1) << first.out << first.err;
  EXPECT_TRUE(has(first.out, "Verdict: FAIL")) << first.out;
  EXPECT_TRUE(has(first.out, "Place 8 of 8")) << first.out;
  EXPECT_TRUE(has(readFile("arm-verification.log"), "Verdict: FAIL"));

  // This step uses only the recorded session, without the arm. The SVARM.DAT it writes is what the
  // second verify reports as applied.
  const ProgramResult cal =
      runProgram({builtBinary("stelvane"), "calibrate-arm", "--from", "session.txt"});
  ASSERT_EQ(cal.status, 0) << cal.out << cal.err;
  EXPECT_TRUE(has(cal.out, "Held out of the fit")) << cal.out;
  EXPECT_TRUE(readArmCorrectionFile("SVARM.DAT").found);

  bench.touchSockets();
  std::vector<std::string> again = kVerify;
  again.back() = "session2.txt";
  const ProgramResult second = bench.stelvane(again);
  EXPECT_EQ(second.status, 0) << second.out << second.err;
  EXPECT_TRUE(has(second.out, "SVARM.DAT applied")) << second.out;
  EXPECT_TRUE(has(second.out, "Verdict: PASS")) << second.out;

  // the first session again, now with the corrections in force: the same figures as the
  // second's, and without the arm
  const ProgramResult replay =
      runProgram({builtBinary("stelvane"), "verify", "--from", "session.txt", "--test",
                  "single-point", "--test", "length", "--limit-two-sigma", "0.25"});
  EXPECT_EQ(replay.status, 0) << replay.out << replay.err;
  EXPECT_TRUE(has(replay.out, "Verdict: PASS")) << replay.out;
  const std::string log = readFile("arm-verification.log");
  // The first, second and replay runs each append one entry, and each entry carries three '='
  // characters.
  EXPECT_EQ(std::count(log.begin(), log.end(), '='), 9) << log;  // three dated entries
}

// Only three clicks are recorded, and verify runs without limits. It exits 0 and leaves the
// session unjudged, and calibrate-arm must then refuse it with status 2.
TEST(StelvaneVerify, ConeDataAloneIsRefusedAndNothingWritten) {
  Bench bench;
  for (const char* p : {"300 0 100", "200 250 0", "350 -200 200"}) {
    bench.arm.send(std::string("articulate ") + p + " 30 10");
    bench.arm.send("click 2");
  }
  const ProgramResult v =
      bench.stelvane({"verify", "--test", "single-point", "--record", "cones.txt"});
  EXPECT_EQ(v.status, 0) << v.out << v.err;
  EXPECT_TRUE(has(v.out, "not judged (no limits given)")) << v.out;
  const ProgramResult cal =
      runProgram({builtBinary("stelvane"), "calibrate-arm", "--from", "cones.txt"});
  EXPECT_EQ(cal.status, 2);
  EXPECT_TRUE(has(cal.err, "cone data alone cannot fix the arm's scale")) << cal.err;
  EXPECT_TRUE(has(cal.err, "nothing written")) << cal.err;
  EXPECT_FALSE(fileExists("SVARM.DAT"));
}
