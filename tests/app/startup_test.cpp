// start-up rules that need no window: reshape, the exit hook, the log line
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/ui_state.h"
#include "arm/console_prompts.h"
#include "arm/serial_port.h"
#include "tests/support/log_capture.h"
#include "tests/support/offline_app.h"

namespace {

TEST(StartUp, ReshapeKeepsTheAspectAndSurvivesZeroHeight) {
  Camera camera;
  reshapeCamera(camera, 800, 400);
  EXPECT_DOUBLE_EQ(camera.aspect, 2.0);
  reshapeCamera(camera, 800, 0);
  EXPECT_DOUBLE_EQ(camera.aspect, 2.0);
}

// the arm's owner tried a connection (no device, no terminal: the prompt gives up), so
// its end says so, once
TEST(StartUp, ExitHookDestroysTheArmAndTheApplicationOnce) {
  std::istringstream in;
  std::ostringstream out;
  setConsoleStreams(&in, &out);
  setSerialDeviceName(1, "/nonexistent/serial-device");
  uiState().editor = offlineApp();
  uiState().arm = std::make_unique<ArmOwner>();
  EXPECT_FALSE(uiState().arm->connect(1, 19200));
  const LogCapture log;
  exitHook();
  exitHook();
  EXPECT_EQ(uiState().editor, nullptr);
  EXPECT_EQ(uiState().arm, nullptr);
  EXPECT_EQ(log.text(), "Disconnecting from arm.\n");
  setSerialDeviceName(1, "");
  setConsoleStreams(nullptr, nullptr);
}
}  // namespace
