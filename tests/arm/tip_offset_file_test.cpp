#include "arm/tip_offset_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"

TEST(TipOffsetFile, LineRules) {
  struct Case {
    const char* text;
    double d5, d4, a5;
  };
  const Case cases[] = {
      {"D5Delta=0.5\n", 0.5, 0, 0},
      {"D5Delta 0.5\n", 0.5, 0, 0},
      {"  D4Delta = =  0.25\n", 0, 0.25, 0},      // any run of blanks and '='
      {"d5delta=0.5\n", 0, 0, 0},                 // case-sensitive
      {"D5DeltaX=0.5\n", 0, 0, 0},                // the whole first field must match
      {"D5Delta\t0.5\n", 0, 0, 0},                // a tab does not separate
      {"A5Delta=1\nA5Delta=2\n", 0, 0, 2},        // the later line wins
      {"D5Delta=\nD4Delta\n\n=\n", 0, 0, 0},      // key without value, empty lines
      {"D5Delta=0.5\nD5Delta=abc\n", 0.5, 0, 0},  // no number keeps the earlier value
      {"A5Delta=-1.5inches\n", 0, 0, -1.5},       // trailing characters ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TempDir dir;
    writeFile(dir.file("SVTIP.DAT"), c.text);
    TipOffsets t;
    ASSERT_TRUE(readTipOffsetFile(dir.file("SVTIP.DAT").c_str(), t));
    EXPECT_DOUBLE_EQ(t.d5Delta, c.d5);
    EXPECT_DOUBLE_EQ(t.d4Delta, c.d4);
    EXPECT_DOUBLE_EQ(t.a5Delta, c.a5);
  }
}

// lines are read 199 characters at a time, so the rest of a long line counts as a line
TEST(TipOffsetFile, LongLineIsReadInPiecesOf199) {
  TempDir dir;
  writeFile(dir.file("SVTIP.DAT"), "A5Delta=3" + std::string(190, ' ') + "D5Delta=2\n" +
                                       std::string(199, 'x') + "D4Delta=7\n");
  TipOffsets t;
  ASSERT_TRUE(readTipOffsetFile(dir.file("SVTIP.DAT").c_str(), t));
  EXPECT_EQ(t.a5Delta, 3);
  EXPECT_EQ(t.d5Delta, 2);
  EXPECT_EQ(t.d4Delta, 7);
}

TEST(TipOffsetFile, MissingFileIsNoError) {
  TempDir dir;
  TipOffsets t;
  t.d5Delta = 9;
  EXPECT_FALSE(readTipOffsetFile(dir.file("SVTIP.DAT").c_str(), t));
  EXPECT_EQ(t.d5Delta, 9);
}
