// the arm's kinematic calibration on the virtual arm's kinematics: an arm built off by
// 0.3 mm / 0.1 degree is brought back to what its encoders allow.
#include "arm/arm_calibration.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/tools/simulated_record.h"

namespace {
// Replays a record into a fresh session inside an empty temporary folder; the ScopedChdir lasts
// only for the constructor, so the test goes on in its own working directory.
struct Replayed {
  TempDir dir;  // no SVTIP.DAT or SVARM.DAT
  ArmSession session;
  explicit Replayed(const ArmRecord& r) {
    ScopedChdir here(dir.path());
    EXPECT_TRUE(replaySession(r, session));
  }
};

ArmGeometry faulty(unsigned seed) {
  ArmGeometry g = defaultArmGeometry(false);
  // The default geometry with errors of 0.3 and 0.1 added; the seed goes to injectKinematicErrors.
  injectKinematicErrors(g, 0.3, 0.1, seed);
  return g;
}
}  // namespace

TEST(ArmCalibration, BringsAFaultyArmToItsEncoderFloorOnHeldOutData) {
  const SimulatedPlan plan;
  const ArmRecord ideal = simulatedRecord(defaultArmGeometry(false), plan);
  Replayed idealArm(ideal);
  // The floor is the ideal arm judged with its own parameters on the held-out data, which the
  // calibrated arms are held to.
  const HeldOutFigures floor =
      coneFigures(idealArm.session, ideal, parametersOf(idealArm.session), 4, 3);

  for (unsigned seed : {1u, 2u, 3u}) {
    const ArmRecord record = simulatedRecord(faulty(seed), plan);
    Replayed arm(record);
    const ArmCalibration c = calibrateArm(arm.session, record);
    ASSERT_TRUE(c.fitted) << c.reason;
    SCOPED_TRACE(seed);
    std::printf(
        "seed %u: 2s %.3f -> %.3f (floor %.3f), length %.3f -> %.3f (floor %.3f), cond %.0f, %zu "
        "params, %d it\n",
        seed, c.heldBefore.twoSigma, c.heldAfter.twoSigma, floor.twoSigma, c.heldBefore.lengthError,
        c.heldAfter.lengthError, floor.lengthError, c.condition, c.determined.size(), c.iterations);
    // The faulty arm must start more than three times the floor off, so that a pass is not
    // trivial; after calibration both figures must be within 20 % of the floor, and the length
    // error gets another 0.01 for a floor near zero.
    EXPECT_GT(c.heldBefore.twoSigma, 3 * floor.twoSigma);
    EXPECT_LE(c.heldAfter.twoSigma, 1.2 * floor.twoSigma);
    EXPECT_LE(std::fabs(c.heldAfter.lengthError), 1.2 * std::fabs(floor.lengthError) + 0.01);
  }
}

TEST(ArmCalibration, RefusesDataThatCannotDetermineTheArm) {
  const SimulatedPlan plan;
  const ArmRecord full = simulatedRecord(faulty(1), plan);
  Replayed arm(full);

  // Each record breaks one requirement: no length data, a place cut to six articulations, places
  // close together, and a stylus turned through a small cone.
  ArmRecord coneOnly = full;
  coneOnly.lengths.clear();
  ArmRecord few = full;
  // places[1] is "place 2" in the expected reason, which counts from one.
  few.places[1].samples.resize(6);
  SimulatedPlan huddled;
  huddled.cones = {{300, 0, 100}, {320, 0, 100}, {300, 20, 110}};
  huddled.lengths = {{{300, -20, 100}, {310, 10, 90}}};
  SimulatedPlan stiff;
  stiff.halfAngle = 4;
  const struct {
    ArmRecord record;
    const char* reason;
  } cases[] = {{coneOnly, "cone data alone cannot fix the arm's scale"},
               {few, "place 2 has 6 articulations; at least 10"},
               {simulatedRecord(faulty(1), huddled), "the places lie within"},
               {simulatedRecord(faulty(1), stiff), "the stylus turned"}};
  for (const auto& k : cases) {
    const ArmCalibration c = calibrateArm(arm.session, k.record);
    EXPECT_FALSE(c.fitted);
    // Only a part of the reason has to match, so the message may go on with its figures.
    EXPECT_NE(c.reason.find(k.reason), std::string::npos) << c.reason;
  }
}
