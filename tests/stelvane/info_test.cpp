// stelvane info: counts, names and the bounding box of real point files.
#include <gtest/gtest.h>

#include "tests/stelvane/point_file_text.h"
#include "tests/stelvane/stelvane_run.h"
#include "tests/support/temp_dir.h"

TEST(StelvaneInfo, TheSampleMuscleHeadByHead) {
  const ProgramResult r = stelvane({"info", kSample});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(contains(r.out, "muscle  sample_calf\n")) << r.out;
  // 8 + 7 + 6 and 7 + 6 fibres of the sample's README, columns aligned
  EXPECT_TRUE(contains(r.out, "  1  medial head        3      21       169\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "  2  lateral head       2      13       105\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "  total                 5      34       274\n")) << r.out;
}

TEST(StelvaneInfo, EmptyFibresAreNoFibresAndTheBoxFollowsTheSpace) {
  TempDir dir;
  TestLayer shifted;
  // a frame with its origin at (100, 0, 0) and the identity's axes
  shifted.frame = {Point3{110, 0, 0}, Point3{100, 0, 0}, Point3{100, 0, 10}};
  shifted.fibres = {{{1, 2, 3}, {4, -5, 6}}, {}, {{0, 0, 0}}};
  writeFile(dir.file("m.raw"), rawText({"two words", {{"", {shifted}}}}));

  const ProgramResult stored = stelvane({"info", dir.file("m.raw")});
  ASSERT_EQ(stored.status, 0) << stored.err;
  EXPECT_TRUE(contains(stored.out, "muscle  two words\n")) << stored.out;
  // a head without a name is called by its number
  EXPECT_TRUE(contains(stored.out, "  1  head 1       1       2         3\n")) << stored.out;
  EXPECT_TRUE(contains(stored.out, "x       0.000 ..      4.000")) << stored.out;
  EXPECT_TRUE(contains(stored.out, "y      -5.000 ..      2.000")) << stored.out;

  const ProgramResult arm = stelvane({"info", "--space", "arm", dir.file("m.raw")});
  ASSERT_EQ(arm.status, 0) << arm.err;
  EXPECT_TRUE(contains(arm.out, "x     100.000 ..    104.000")) << arm.out;
}

TEST(StelvaneInfo, AFileEndingEarlyIsDescribedAndFlagged) {
  TempDir dir;
  std::string text = rawText({"cut", {{"h", {{{}, {{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}}}}}}});
  text.resize(text.size() - 20);  // into the last point
  writeFile(dir.file("cut.raw"), text);
  const ProgramResult r = stelvane({"info", dir.file("cut.raw")});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(contains(r.out, "muscle  cut")) << r.out;
  EXPECT_TRUE(contains(r.err, "cut.raw: ends before its counts say")) << r.err;
}

TEST(StelvaneInfo, NamesAreShownSafelyAndAlignedByCharacter) {
  TempDir dir;
  TestLayer layer;
  layer.fibres = {{{1, 1, 1}}};
  // a typed escape sequence would recolour the terminal; an accent takes one column
  writeFile(dir.file("m.raw"), rawText({"m\x1b[31m", {{"café", {layer}}, {"tab\there", {layer}}}}));
  const ProgramResult r = stelvane({"info", dir.file("m.raw")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(contains(r.out, "muscle  m\\x1b[31m\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "  1  café              1       1         1\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "  2  tab\\x09here       1       1         1\n")) << r.out;
  EXPECT_FALSE(contains(r.out, "\x1b")) << r.out;
}
