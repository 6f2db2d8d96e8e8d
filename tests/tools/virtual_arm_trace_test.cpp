// point files traced by the virtual arm come back through the digitiser's capture.
#include <gtest/gtest.h>

#include <chrono>

#include "model/capture/capture.h"
#include "model/reference_frame.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/running_arm.h"
#include "tools/virtual_arm/inverse_kinematics.h"
#include "tools/virtual_arm/point_file.h"

namespace {
// each of the five joints that move the tip is off by at most half a count (pi/16384 rad)
// at a lever of at most the 600 mm reach: 5 * 0.115 mm, plus the solver's 0.05 mm
constexpr double kQuantisation = 5 * 600 * 3.14159265358979 / 16384 + kTipTolerance;

// head 1: an identity layer with two fibres and an empty one, then a tilted layer whose
// reference points stand 100 mm apart; head 2: one identity layer
const char* kMuscle =
    "0.000000\n0.000000\n0.000000\nsample\n2\nfront\n2\n3\n"
    "10.000000\n0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n10.000000\n"
    "3\n250.000000\n150.000000\n-20.000000\n265.000000\n160.000000\n-22.000000\n"
    "280.000000\n172.000000\n-25.000000\n"
    "2\n240.000000\n120.000000\n30.000000\n300.000000\n140.000000\n35.000000\n0\n"
    "1\n"
    "300.000000\n200.000000\n0.000000\n250.000000\n150.000000\n50.000000\n"
    "250.000000\n250.000000\n50.000000\n"
    "3\n10.000000\n5.000000\n20.000000\n30.000000\n-5.000000\n25.000000\n"
    "50.000000\n0.000000\n30.000000\n"
    "back\n1\n1\n"
    "10.000000\n0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n10.000000\n"
    "2\n350.000000\n90.000000\n-80.000000\n360.000000\n100.000000\n-60.000000\n";

struct Digitiser {
  ArmSession s;
  MuscleEditor editor;
  Capture capture;
  Digitiser() {
    EXPECT_EQ(connectPatiently(s, 1, 115200), HciStatus::ok);
    // the time-out handler of the console, without its console
    s.link.onPacketTimeout = [](HciLink& link, HciStatus st) {
      recoverFromTimeout(link);
      return st;
    };
    editor.addHead();
  }
  ~Digitiser() { armDisconnect(s); }
  // one sample per step through the capture rules; a failed read keeps the last good tip
  void poll() {
    requestSample(s);
    const HciStatus st = readSample(s);
    capture.applySample(st == HciStatus::ok ? SampleTip::fresh : SampleTip::stale, s.tip,
                        s.link.buttons, editor);
  }
  // the idle loop's capture until the arm reports the command's result
  std::string pollUntilResult(RunningArm& arm) {
    std::string r;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (r.empty() && std::chrono::steady_clock::now() < deadline) {
      poll();
      serialWaitReadable(1, 20);
      r = arm.resultIfReady();
    }
    return r;
  }
};

void expectNear(Point3 got, Point3 want, double tolerance, const std::string& where) {
  EXPECT_LE(length(got - want), tolerance)
      << where << ": got " << got.x << " " << got.y << " " << got.z << ", want " << want.x << " "
      << want.y << " " << want.z;
}
}  // namespace

TEST(VirtualArmTrace, EveryStoredPointComesBackInModelAxes) {
  TempDir dir;
  writeFile(dir.file("m.raw"), kMuscle);
  TraceMuscle muscle;
  std::string error;
  ASSERT_TRUE(readPointFile(dir.file("m.raw"), muscle, error)) << error;
  VirtualArmOptions o;
  o.baud = 115200;
  RunningArm arm(o);
  Digitiser d;

  arm.send("trace " + dir.file("m.raw"));
  ASSERT_EQ(d.pollUntilResult(arm), "ok traced 10 points in 4 fibres");

  // everything lands in the digitiser's one layer, whose frame is the identity: each
  // fibre is one stroke of button 1 per point, closed by button 2; empty fibres are skipped
  std::vector<Fibre> want;
  for (const TraceHead& h : muscle.heads)
    for (const TraceLayer& l : h.layers)
      for (const Fibre& f : l.fibres) {
        if (f.empty()) continue;
        Fibre inModel;
        for (Point3 p : f) inModel.push_back(frameToModel(l.reference, p));
        want.push_back(inModel);
      }
  const std::vector<Fibre>& got = d.editor.muscle().heads[0].layers[0].fibres;
  ASSERT_EQ(got.size(), want.size() + 1);  // and the new empty fibre after the last stroke
  EXPECT_TRUE(got.back().empty());
  for (size_t f = 0; f < want.size(); ++f) {
    ASSERT_EQ(got[f].size(), want[f].size()) << "fibre " << f;
    for (size_t p = 0; p < want[f].size(); ++p)
      expectNear(got[f][p], want[f][p], kQuantisation,
                 "fibre " + std::to_string(f) + " point " + std::to_string(p));
  }
}

TEST(VirtualArmTrace, TouchingALayersFrameFirstGivesItsOwnNumbersBack) {
  TempDir dir;
  writeFile(dir.file("m.raw"), kMuscle);
  TraceMuscle muscle;
  std::string error;
  ASSERT_TRUE(readPointFile(dir.file("m.raw"), muscle, error)) << error;
  const TraceLayer& tilted = muscle.heads[0].layers[1];
  RunningArm arm;
  Digitiser d;

  d.capture.startFrameEntry();  // the digitiser waits for reference points
  arm.send("frame " + dir.file("m.raw") + " 1 2");
  ASSERT_EQ(d.pollUntilResult(arm), "ok touched 3 reference points");
  EXPECT_EQ(d.capture.referencePointIndex(), -1);
  for (int k = 0; k < 3; ++k)
    expectNear(d.editor.muscle().heads[0].layers[0].frame[size_t(k)], tilted.reference[size_t(k)],
               kQuantisation, "reference point " + std::to_string(k + 1));

  arm.send("trace " + dir.file("m.raw") + " 1 2");
  ASSERT_EQ(d.pollUntilResult(arm), "ok traced 3 points in 1 fibres");
  // in the touched frame the points read as stored. the frame itself is off by up to
  // kQuantisation at each reference point, 100 mm apart: a turn of about 2 * 0.64 / 100
  // rad over the 60 mm the points lie from the origin, and the origin's own offset
  const double tolerance = kQuantisation * (2 + 2 * 60.0 / 100);
  const Fibre& got = d.editor.muscle().heads[0].layers[0].fibres[0];
  ASSERT_EQ(got.size(), 3u);
  for (size_t p = 0; p < 3; ++p)
    expectNear(got[p], tilted.fibres[0][p], tolerance, "point " + std::to_string(p));
}

TEST(VirtualArmTrace, RefusedTracesMoveNothing) {
  TempDir dir;
  std::string far = kMuscle;
  far.replace(far.rfind("360.000000"), 10, "2000.000000");  // the very last point
  writeFile(dir.file("far.raw"), far);
  writeFile(dir.file("cut.raw"), std::string(kMuscle).substr(0, 200));
  VirtualArmOptions o;
  o.paced = false;
  RunningArm arm(o);
  const std::string before = arm.command("where");
  const struct {
    std::string command, error;
  } refused[] = {
      {"trace " + dir.file("far.raw"), "error: head 2 layer 1 fibre 1 point 2"},
      {"trace " + dir.file("cut.raw"), "error: line "},
      {"trace " + dir.file("none.raw"), "error: cannot open"},
      {"trace " + dir.file("far.raw") + " 3", "error: the file has 2 heads"},
      {"frame " + dir.file("far.raw") + " 2 2", "error: head 2 has 1 layers"},
  };
  for (const auto& r : refused) {
    const std::string got = arm.command(r.command);
    EXPECT_EQ(got.compare(0, r.error.size(), r.error), 0) << got;
  }
  EXPECT_EQ(arm.command("where"), before);
}
