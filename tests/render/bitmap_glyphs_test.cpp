// UTF-8 names drawn with the Latin-1 bitmap font
#include "render/bitmap_glyphs.h"

#include <gtest/gtest.h>

TEST(BitmapGlyphs, LatinOneAsItselfBeyondAsOneQuestionMark) {
  struct Case {
    std::string utf8, glyphs;
  } cases[] = {
      {"biceps 1", "biceps 1"},
      {"caf\xC3\xA9 \xC2\xB5", "caf\xE9 \xB5"},
      {"\xCE\xBC-\xE2\x82\xAC-\xF0\x9F\x92\xAA", "?-?-?"},
      {"312 mm \xE2\x80\x94 not", "312 mm - not"},
      // bytes that are not UTF-8 (an older file's Latin-1) stay as they are
      {"caf\xE9", "caf\xE9"},
      {"\xC3", "\xC3"},
  };
  for (const Case& c : cases) EXPECT_EQ(bitmapGlyphs(c.utf8), c.glyphs) << c.utf8;
}
