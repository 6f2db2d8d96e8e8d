// the debug channel's one buffer
#include "model/log_message.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/log_capture.h"

TEST(LogMessage, LongMessagesAreCutNotOverflowed) {
  const LogCapture log;
  const std::string big(5000, 'x');
  logMessage("%s", big.c_str());
  logMessage("Success!\n");
  EXPECT_EQ(log.text(), std::string(1023, 'x') + "Success!\n");
}

// a name read from a file reaches the terminal as text: escape sequences (clear the screen,
// set the title), the bell, carriage returns and tabs are written as \xNN; the line feed
// that ends a message stays, and so do UTF-8 letters
TEST(LogMessage, ControlCharactersInNamesReachTheTerminalAsText) {
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {
      {"\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},
      {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
      {"a\rb\tc\x7f", "a\\x0db\\x09c\\x7f"},
      {"Muskel \xc3\xa4", "Muskel \xc3\xa4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    const LogCapture log;
    logMessage("Loaded muscle \"%s\".\n", c.name);
    EXPECT_EQ(log.text(), std::string("Loaded muscle \"") + c.shown + "\".\n");
  }
}
