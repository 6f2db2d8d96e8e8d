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
