// the arm's kinematic corrections file as the session reads it, and the recorded session
#include <gtest/gtest.h>

#include <fstream>

#include "arm/arm_record.h"
#include "arm/kinematics.h"
#include "model/units.h"
#include "tests/support/temp_dir.h"

namespace {
// The stream is a temporary that closes at the end of the statement, so the file is complete
// before the session reads it.
void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Builds a small record covering every line kind: a cone place with two samples, a sphere place of
// diameter 25.4 with one sample, and a length of 300 from place 0 to place 1.
ArmRecord someRecord() {
  ArmRecord r;
  r.parameterBlock = std::string(36, '\0');
  r.parameterBlock[2 * 6 + 1] = char(100);  // A1 = 0.1 inch
  // The sphere's sample count of 16383 sits at this limit.
  for (int& m : r.maxCount) m = 16383;
  r.places.push_back({PlaceKind::cone, 0, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}});
  r.places.push_back({PlaceKind::sphere, 25.4, {{0, 0, 0, 0, 0, 16383}}});
  r.lengths.push_back({0, 1, 300});
  return r;
}
}  // namespace

TEST(ArmCorrections, AppliedOnTopOfTheModulesGeometry) {
  TempDir dir;
  ScopedChdir here(dir.path());
  write("SVARM.DAT", "# fitted\nA1=0.25\nD6 -0.5\nAlpha2=0.1\nZero3=0.5\nBeta=0.05\n");
  ArmSession s;
  ASSERT_TRUE(replaySession(someRecord(), s));
  EXPECT_TRUE(s.armCorrections.found);
  EXPECT_NEAR(s.A[0], 2.54 + 0.25, 1e-5);
  EXPECT_NEAR(s.D[5], -0.5, 1e-6);
  EXPECT_NEAR(s.alpha[1], 0.1 * kPi / 180, 1e-7);
  EXPECT_NEAR(s.beta, 0.05 * kPi / 180, 1e-7);
  // the joint zero moves every reading of its joint
  tipOfCounts(s, {0, 0, 0, 0, 0, 0});
  EXPECT_NEAR(s.jointAngles[2], 0.5 * kPi / 180, 1e-7);
  EXPECT_NEAR(s.jointAnglesDeg[2], 0.5, 1e-5);
  // parsed again (a change of unit), nothing is added twice
  setLengthUnit(s, "mm");
  EXPECT_NEAR(s.A[0], 2.54 + 0.25, 1e-5);
  EXPECT_NEAR(s.beta, 0.05 * kPi / 180, 1e-7);
}

TEST(ArmCorrections, AFileWithAnyFaultIsIgnoredWholeWithItsReason) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {{"A1=0.25\nD2=9\n", "line 2: D2 9 is more than an arm is off by"},
               {"A1=0.25\nZero7=0.1\n", "unknown key \"Zero7\""},
               {"Alpha1=nan\n", "is not a number"},
               {"A1\n", "A1 has no value"}};
  // In the first two cases a valid A1 line comes before the faulty one, yet A[0] stays at the
  // module's 2.54. The reason is matched only as a substring, which for the first case includes
  // its line number.
  for (const auto& c : cases) {
    TempDir dir;
    ScopedChdir here(dir.path());
    write("SVARM.DAT", c.text);
    ArmSession s;
    ASSERT_TRUE(replaySession(someRecord(), s));
    EXPECT_FALSE(s.armCorrections.found) << c.text;
    EXPECT_NE(s.armCorrections.refused.find(c.reason), std::string::npos)
        << s.armCorrections.refused;
    EXPECT_NEAR(s.A[0], 2.54, 1e-5) << c.text;
  }
}

TEST(ArmRecord, WrittenAndReadBack) {
  const ArmRecord r = someRecord();
  ArmRecord back;
  std::string error;
  // Writing and then parsing must preserve samples, place kind, diameter and length endpoints.
  ASSERT_TRUE(parseRecord(recordText(r), back, error)) << error;
  EXPECT_EQ(back.parameterBlock, r.parameterBlock);
  ASSERT_EQ(back.places.size(), 2u);
  EXPECT_EQ(back.places[0].samples, r.places[0].samples);
  EXPECT_EQ(back.places[1].kind, PlaceKind::sphere);
  EXPECT_DOUBLE_EQ(back.places[1].diameter, 25.4);
  ASSERT_EQ(back.lengths.size(), 1u);
  EXPECT_EQ(back.lengths[0].to, 1);
}

TEST(ArmRecord, DamagedLinesAreRefusedWithTheirLine) {
  const std::string good = recordText(someRecord());
  const struct {
    std::string text, error;
  } cases[] = {{"hello\n", "not an arm record"},
               {good + "sample 1 2 3\n", "six encoder counts"},
               {good + "length 1 9 10\n", "between two different places"},
               {good + "place ball\n", "a cone or a sphere"},
               {good + "weather fine\n", "unknown line"}};
  // Every case except the first adds one bad line to an otherwise good record, so the error must
  // come from that line alone.
  for (const auto& c : cases) {
    ArmRecord r;
    std::string error;
    EXPECT_FALSE(parseRecord(c.text, r, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}
