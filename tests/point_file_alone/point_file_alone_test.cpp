// the shipped sample muscle read through the files library alone: this program links
// nothing of the arm's link (the build refuses it otherwise), and its own image holds no
// serial code either
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "files/raw_file.h"

TEST(PointFileAlone, TheSampleMuscleLoadsWithoutTheArmsLink) {
  Muscle muscle;
  Point3 centre;
  const RawLoadResult r = importRaw(SV_SOURCE_DIR "/examples/sample_muscle.raw", muscle, centre);
  ASSERT_TRUE(r) << r.reason;
  ASSERT_EQ(muscle.heads.size(), 2u);
  EXPECT_EQ(layerCount(muscle, 0) + layerCount(muscle, 1), 5u);
  unsigned fibres = 0;
  for (const Head& head : muscle.heads)
    for (const Layer& layer : head.layers)
      for (const Fibre& f : layer.fibres) fibres += f.empty() ? 0 : 1;
  EXPECT_EQ(fibres, 34u);

  // the names are put together here, so that this file's own text does not count
  std::ifstream self("/proc/self/exe", std::ios::binary);
  const std::string image{std::istreambuf_iterator<char>(self), {}};
  ASSERT_FALSE(image.empty());
  for (const std::string& name : {std::string("serial") + "Open", std::string("hci") + "Connect",
                                  std::string("Arm") + "Sampler"})
    EXPECT_EQ(image.find(name), std::string::npos) << name;
}
