#include "render/text_wrap.h"

#include <gtest/gtest.h>

namespace {
// one pixel a byte: a two-byte letter is two wide
int bytes(const std::string& s) { return int(s.size()); }

TEST(TextWrap, LinesFitTheRoomAndBreakBetweenWordsOrWholeCharacters) {
  const struct {
    const char* text;
    int room;
    std::vector<std::string> lines;
  } cases[] = {
      {"fits as it is", 20, {"fits as it is"}},
      {"one two three four", 9, {"one two", "three", "four"}},
      {"ab abcdefghij", 4, {"ab", "abcd", "efgh", "ij"}},
      // é is two bytes: never split between them
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 3, {"\xC3\xA9", "\xC3\xA9", "\xC3\xA9"}},
      {"", 5, {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(wrapText(c.text, c.room, bytes), c.lines);
  }
}

TEST(TextWrap, ClippedTextEndsInDotsWithinTheRoom) {
  EXPECT_EQ(clipText("short", 10, bytes), "short");
  EXPECT_EQ(clipText("a long name", 8, bytes), "a lon...");
  EXPECT_EQ(clipText("\xC3\xA9\xC3\xA9\xC3\xA9", 5, bytes), "\xC3\xA9...");
}
}  // namespace
