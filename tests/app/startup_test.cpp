// start-up rules that need no window: the command line, reshape, the exit hook
#include <gtest/gtest.h>

#include <string>

#include "app/ui_state.h"
#include "model/log_message.h"

namespace {
std::string logged;
void captureLog(const char* text) { logged += text; }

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
