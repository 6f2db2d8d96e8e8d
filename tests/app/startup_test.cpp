// start-up rules that need no window: the command line, reshape, the exit hook
#include <gtest/gtest.h>

#include <string>

#include "app/ui_state.h"
#include "tests/support/log_capture.h"
#include "tests/support/offline_app.h"

namespace {
struct CommandLineCase {
  std::vector<std::string> args;
  int port, baud;
};

TEST(StartUp, CommandLineNeedsExactlyTwoArguments) {
  const CommandLineCase cases[] = {
      {{}, 1, 19200},
      {{"3"}, 1, 19200},
      {{"3", "9600", "x"}, 1, 19200},
      {{"2", "38400"}, 2, 38400},
      {{"4abc", "57x"}, 4, 57},
      {{"abc", ""}, 0, 0},
  };
  for (const auto& c : cases) {
    std::vector<std::string> storage = {"stelvane-digitizer"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (auto& s : storage) argv.push_back(s.data());
    const PortAndBaud r = parseCommandLine(int(argv.size()), argv.data());
    EXPECT_EQ(r.port, c.port) << c.args.size();
    EXPECT_EQ(r.baud, c.baud) << c.args.size();
  }
}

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
