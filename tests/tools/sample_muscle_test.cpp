// the shipped sample muscle: what its generator writes, and traceable by the virtual arm.
#include <gtest/gtest.h>

#include "model/reference_frame.h"
#include "tests/support/command_output.h"
#include "tests/support/temp_dir.h"
#include "tools/virtual_arm/inverse_kinematics.h"
#include "tools/virtual_arm/point_file.h"

namespace {
const std::string kSample = std::string(SV_SOURCE_DIR) + "/examples/sample_muscle.raw";

std::string generatorOutput() {
  const std::string command =
      "sh " + std::string(SV_SOURCE_DIR) + "/examples/make_sample_muscle.sh";
  return commandOutput(command);
}
}  // namespace

TEST(SampleMuscle, IsWhatItsGeneratorWrites) {
  const std::string committed = readFile(kSample);
  ASSERT_FALSE(committed.empty());
  EXPECT_EQ(generatorOutput(), committed);
}

TEST(SampleMuscle, HasTwoHeadsOfLayeredFibresAllWithinTheArmsReach) {
  TraceMuscle m;
  std::string error;
  ASSERT_TRUE(readPointFile(kSample, m, error)) << error;
  ASSERT_EQ(m.heads.size(), 2u);
  EXPECT_EQ(m.heads[0].layers.size(), 3u);
  EXPECT_EQ(m.heads[1].layers.size(), 2u);
  const ArmGeometry g = defaultArmGeometry(false);
  double q[6] = {0, -0.8, 1.6, 0, 0.8, 0};
  int fibres = 0;
  // the points as the arm must reach them: model axes, then arm axes (x, -z, y)
  auto reachable = [&](Point3 model) {
    return solveTipPosition(g, {model.x, -model.z, model.y}, q, q);
  };
  for (const TraceHead& h : m.heads) {
    for (const TraceLayer& l : h.layers) {
      EXPECT_FALSE(isDegenerateFrame(l.reference));
      for (Point3 r : l.reference) EXPECT_TRUE(reachable(r)) << h.name;
      for (const Fibre& f : l.fibres) {
        ++fibres;
        EXPECT_GE(f.size(), 5u);
        for (Point3 p : f) EXPECT_TRUE(reachable(frameToModel(l.reference, p))) << h.name;
      }
    }
  }
  EXPECT_EQ(fibres, 34);
  // the lateral head's layers have frames of their own
  EXPECT_NE(m.heads[1].layers[0].reference[1], (Point3{0, 0, 0}));
}
