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
      {"  D4Delta = =  0.25\n", 0, 0.25, 0},       // any run of blanks and '='
      {"d5delta=0.5\n", 0, 0, 0},                  // case-sensitive
      {"D5DeltaX=0.5\n", 0, 0, 0},                 // the whole first field must match
      {"D5Delta\t0.5\n", 0, 0, 0},                 // a tab does not separate
      {"A5Delta=1\nA5Delta=2\n", 0, 0, 2},         // the later line wins
      {"D5Delta=\nD4Delta\n\n=\n", 0, 0, 0},       // key without value, empty lines
      {"D5Delta=0.5\nD5Delta=abc\n", 0.5, 0, 0},   // no number keeps the earlier value
      {"A5Delta=-1.5inches\n", 0, 0, -1.5},        // trailing characters ignored
      {"D5Delta=0.1\nD5Delta=1e40\n", 0.1, 0, 0},  // implausible: the earlier value stays
      {"D4Delta=-3\nA5Delta 3.01\n", 0, -3, 0},    // a few inches at most
      {"D5Delta=inf\nD4Delta=nan\nA5Delta=1e999\n", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TempDir dir;
    writeFile(dir.file("SVTIP.DAT"), c.text);
    const TipOffsetReading r = readTipOffsetFile(dir.file("SVTIP.DAT").c_str());
    ASSERT_TRUE(r.found);
    EXPECT_DOUBLE_EQ(r.offsets.d5Delta, c.d5);
    EXPECT_DOUBLE_EQ(r.offsets.d4Delta, c.d4);
    EXPECT_DOUBLE_EQ(r.offsets.a5Delta, c.a5);
  }
}

// every line that is not taken is reported with its number and why, a mistyped key too;
// comments and blank lines are no settings
TEST(TipOffsetFile, IgnoredLinesSayWhy) {
  TempDir dir;
  writeFile(dir.file("SVTIP.DAT"),
            "# stylus 2\nD5Delta 1e40\nD4Delta=\nA5Delta=abc\nD5Delta\t0.5\r\n"
            "A5Delta=nan\nD4Delta=0.02\nd5delta 0.1\n\n  \r\nD5DeltaX=1\n");
  const TipOffsetReading r = readTipOffsetFile(dir.file("SVTIP.DAT").c_str());
  ASSERT_EQ(r.ignored.size(), 7u);
  const struct {
    int line;
    const char* text;
    const char* reasonPart;
  } want[] = {{2, "D5Delta 1e40", "more than a stylus can be off by"},
              {3, "D4Delta=", "no value"},
              {4, "A5Delta=abc", "not a number"},
              {5, "D5Delta\t0.5", "a tab does not separate D5Delta"},
              {6, "A5Delta=nan", "not a finite number"},
              {8, "d5delta 0.1", "unknown key \"d5delta\" (the keys are D5Delta, D4Delta"},
              {11, "D5DeltaX=1", "unknown key \"D5DeltaX\""}};
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(r.ignored[i].line, want[i].line);
    EXPECT_EQ(r.ignored[i].text, want[i].text);
    EXPECT_NE(r.ignored[i].reason.find(want[i].reasonPart), std::string::npos)
        << r.ignored[i].reason;
  }
  EXPECT_DOUBLE_EQ(r.offsets.d4Delta, 0.02);
  EXPECT_EQ(r.offsets.d5Delta, 0);
}

// lines are read 199 characters at a time, so the rest of a long line counts as a line
TEST(TipOffsetFile, LongLineIsReadInPiecesOf199) {
  TempDir dir;
  writeFile(dir.file("SVTIP.DAT"), "A5Delta=3" + std::string(190, ' ') + "D5Delta=2\n" +
                                       std::string(199, 'x') + "D4Delta=1\n");
  const TipOffsetReading r = readTipOffsetFile(dir.file("SVTIP.DAT").c_str());
  EXPECT_EQ(r.offsets.a5Delta, 3);
  EXPECT_EQ(r.offsets.d5Delta, 2);
  EXPECT_EQ(r.offsets.d4Delta, 1);
}

TEST(TipOffsetFile, MissingFileIsNoError) {
  TempDir dir;
  const TipOffsetReading r = readTipOffsetFile(dir.file("SVTIP.DAT").c_str());
  EXPECT_FALSE(r.found);
  EXPECT_EQ(r.offsets.d5Delta, 0);
  EXPECT_TRUE(r.ignored.empty());
}
