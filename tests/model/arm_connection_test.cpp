#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "arm/console_prompts.h"
#include "arm/serial_port.h"
#include "arm/tick.h"
#include "model/digitizer_application.h"
#include "model/operator_messages.h"
#include "tests/support/line_speed.h"
#include "tests/support/log_capture.h"
#include "tests/support/scripted_module.h"
#include "tests/support/slow_tick.h"
#include "tests/support/temp_dir.h"

namespace {
// the application connecting at construction, in a private working directory, with the
// console prompts on string streams, the debug output captured and the link's time-outs
// and pauses stretched (a loaded machine may hold the scripted module back)
class ArmConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setConsoleStreams(&in, &out);
    setSerialDeviceName(1, "/nonexistent/serial-device");
    setTickSource(tenthRateTick);
  }
  void TearDown() override {
    setTickSource(nullptr);
    setConsoleStreams(nullptr, nullptr);
    for (int port = 1; port <= 2; ++port) setSerialDeviceName(port, "");
  }
  TempDir dir;
  ScopedChdir here{dir.path()};
  LogCapture log;
  const std::string& logged = log.text();
  std::istringstream in;
  std::ostringstream out;
};

// the operator types port 2 and rate 19: COM2 opens at 19200, the message keeps the
// port and rate the application was started with
TEST_F(ArmConnectionTest, PortAndRateTypedAtThePrompt) {
  ModuleReplies r;
  r.paramBlock = parameterBlock(std::vector<int>(18, 0));
  ScriptedModule module(r);
  ASSERT_TRUE(module.peer().ok());
  module.start();
  ASSERT_EQ(symlink(module.peer().slavePath().c_str(), "COM2"), 0);
  in.str("c 2 19\n");
  {
    DigitizerApplication app(1, 9600);
    EXPECT_EQ(logged, "Successfully connected to arm at COM1 baud rate 9600.\n");
    EXPECT_EQ(app.armSession().link.port, 2);
    EXPECT_EQ(app.armSession().link.baud, 19200);
    EXPECT_STREQ(app.armSession().lengthUnit, "mm");
    EXPECT_EQ(lineSpeed(module.peer().slaveFd()), 19200);
    log.clear();
  }
  EXPECT_EQ(logged, "Disconnecting from arm.\n");
  EXPECT_TRUE(module.peer().waitForReceived("\xC5", 2000));  // session ended
}

TEST_F(ArmConnectionTest, RunsOnWithoutAnArm) {
  in.str("");  // no terminal: the prompt gives up
  const std::uint64_t before =
      operatorMessagesSince(0).empty() ? 0 : operatorMessagesSince(0).back().sequence;
  {
    DigitizerApplication app(1, 19200);
    const std::string why =
        "/nonexistent/serial-device is missing: is the arm's serial adapter plugged in?\n";
    EXPECT_EQ(logged, why + "Unable to connect to digitizer arm!\n");
    EXPECT_EQ(out.str().rfind("\nUnable to open serial port: port 1, 19200 baud\n" + why, 0), 0u);
    // the window shows both as errors
    const auto told = operatorMessagesSince(before);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].kind, MessageKind::error);
    EXPECT_EQ(told[1].kind, MessageKind::error);
    EXPECT_EQ(told[1].text, "Unable to connect to digitizer arm!");
    log.clear();
  }
  EXPECT_EQ(logged, "Disconnecting from arm.\n");
}

TEST_F(ArmConnectionTest, OfflineTouchesNoPort) {
  DigitizerApplication app(1, 9600, DigitizerApplication::ArmLink::offline);
  EXPECT_EQ(logged, "");
  EXPECT_EQ(out.str(), "");
  EXPECT_FALSE(app.armSession().link.onPortOpenFailed);
}
}  // namespace
