// start-up rules that need no window: reshape, the exit hook, the log line
#include <gtest/gtest.h>

#include <string>

#include "app/ui_state.h"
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

TEST(StartUp, ExitHookDestroysTheApplicationOnce) {
  const LogCapture log;
  uiState().app = offlineApp();
  exitHook();
  exitHook();
  EXPECT_EQ(uiState().app, nullptr);
  EXPECT_EQ(log.text(), "Disconnecting from arm.\n");
}
}  // namespace
