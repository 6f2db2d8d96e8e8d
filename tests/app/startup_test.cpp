// start-up rules that need no window: reshape, the exit hook, the log line
#include <gtest/gtest.h>

#include <string>

#include "app/ui_state.h"
#include "model/log_message.h"

namespace {
std::string logged;
void captureLog(const char* text) { logged += text; }

TEST(StartUp, ReshapeKeepsTheAspectAndSurvivesZeroHeight) {
  Camera camera;
  initialiseCamera(camera);
  reshapeCamera(camera, 800, 400);
  EXPECT_DOUBLE_EQ(camera.aspect, 2.0);
  reshapeCamera(camera, 800, 0);
  EXPECT_DOUBLE_EQ(camera.aspect, 2.0);
}

TEST(StartUp, ExitHookDestroysTheApplicationOnce) {
  logged.clear();
  setLogSink(captureLog);
  uiState().app =
      std::make_unique<DigitizerApplication>(1, 19200, DigitizerApplication::ArmLink::offline);
  exitHook();
  exitHook();
  setLogSink(nullptr);
  EXPECT_EQ(uiState().app, nullptr);
  EXPECT_EQ(logged, "Disconnecting from arm.\n");
}

TEST(StartUp, LongLogMessagesAreCutNotOverflowed) {
  logged.clear();
  setLogSink(captureLog);
  const std::string big(5000, 'x');
  logMessage("%s", big.c_str());
  logMessage("Success!\n");
  setLogSink(nullptr);
  EXPECT_EQ(logged, std::string(1023, 'x') + "Success!\n");
}
}  // namespace
