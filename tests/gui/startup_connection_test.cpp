// the connection at start-up never holds the window: while the console asks about the arm
// the window is drawn, takes keys and resizes, and shows the question; a stop signal then
// ends the process the normal way; an arm plugged in after start-up is found without a
// restart. the real binary under a private X server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/file_watch.h"
#include "tests/support/gui_session.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_arm_process.h"

namespace {
constexpr int kTimeoutMs = 30000;
constexpr int W = 640, H = 480;

bool isRed(Pixel p) { return colourIs(p, 0.8, 0.05, 0.05); }
bool isGreen(Pixel p) { return colourIs(p, 0.0, 0.45, 0.1); }
bool isText(Pixel p) { return p == Pixel{51, 51, 51}; }  // the overlay's grey, 0.2

// the console's question at the upper left (its title in red), right of the layer cards
int questionTitlePixels(const WindowPixels& p) { return p.count(165, 50, p.width(), 64, isRed); }
// the arm's part of the status line, red while there is no arm, at the window's bottom
int armTroublePixels(const WindowPixels& p) {
  return p.count(0, p.height() - 16, 270, p.height(), isRed);
}
// what was typed into the centred text panel of a 640 x 480 window
int typedTextPixels(const WindowPixels& p) { return p.count(205, 236, 330, 252, isText); }

const char* const kTitle = "Stelvane Digitizer Application";

TEST(StartUpConnection, TheWindowGoesOnWhileTheConsoleAsksAndAStopSignalSavesAndEnds) {
  XvfbServer x;
  ASSERT_FALSE(x.display().empty());
  TempDir dir;
  ASSERT_EQ(symlink("/nonexistent-serial-device", dir.file("COM1").c_str()), 0);
  int console[2];
  ASSERT_EQ(pipe2(console, O_CLOEXEC), 0);
  ChildProcess digitizer({builtBinary("stelvane-digitizer")}, x.display(), dir.path(), console[0]);
  close(console[0]);
  const std::string window = waitForWindow(x.display(), kTitle);
  ASSERT_FALSE(window.empty()) << digitizer.stderrText();
  ASSERT_TRUE(
      waitForText(digitizer.stdoutPath(), "   Type any other key to restart.\n", 1, kTimeoutMs))
      << digitizer.stdoutText();

  // the window shows the question while the console waits for its answer
  const auto until = [&](const std::function<bool(const WindowPixels&)>& test) {
    return test(waitForPixels(x.display(), window, test));
  };
  ASSERT_TRUE(until([](const WindowPixels& p) { return questionTitlePixels(p) > 0; }));
  // a key reaches the muscle-name panel and is drawn
  xdo(x.display(), "windowfocus --sync " + window);
  xdo(x.display(), "type m");
  ASSERT_TRUE(until([](const WindowPixels& p) { return typedTextPixels(p) > 0; }))
      << digitizer.stderrText();
  xdo(x.display(), "key Return");
  ASSERT_TRUE(until([](const WindowPixels& p) { return panelPromptTextPixels(p) > 20; }));
  xdo(x.display(), "type h");
  xdo(x.display(), "key Return");
  ASSERT_TRUE(until([](const WindowPixels& p) { return panelTitleTextPixels(p) == 0; }));
  // a resize is drawn at the new size: the status line at the new bottom, the question
  // still on show
  xdo(x.display(), "windowsize --sync " + window + " 800 600");
  ASSERT_TRUE(until([](const WindowPixels& p) {
    return p.width() == 800 && p.height() == 600 && armTroublePixels(p) > 0 &&
           questionTitlePixels(p) > 0;
  }));
  EXPECT_EQ(digitizer.stdoutText().find("Retrying"), std::string::npos);

  // the prompt still waits; the signal ends the process the normal way, by that signal
  ASSERT_EQ(kill(digitizer.pid(), SIGTERM), 0);
  EXPECT_EQ(digitizer.wait(), 128 + SIGTERM);
  close(console[1]);
  const std::string err = digitizer.stderrText();
  EXPECT_TRUE(std::filesystem::exists(dir.file("m/recover1.raw"))) << err;
  EXPECT_NE(err.find("Unable to connect to digitizer arm!\n"), std::string::npos) << err;
  EXPECT_NE(err.find("Disconnecting from arm.\n"), std::string::npos) << err;
}

TEST(StartUpConnection, AnArmPluggedInAfterStartUpIsConnectedWithoutARestart) {
  XvfbServer x;
  ASSERT_FALSE(x.display().empty());
  TempDir dir;
  // no terminal and no arm: the connection gives up at once, the window opens
  ChildProcess digitizer({builtBinary("stelvane-digitizer")}, x.display(), dir.path());
  const std::string window = waitForWindow(x.display(), kTitle);
  ASSERT_FALSE(window.empty()) << digitizer.stderrText();
  ASSERT_TRUE(
      waitForText(digitizer.stderrPath(), "Unable to connect to digitizer arm!\n", 1, kTimeoutMs));
  const auto until = [&](const std::function<bool(const WindowPixels&)>& test) {
    return test(waitForPixels(x.display(), window, test));
  };
  ASSERT_TRUE(until([](const WindowPixels& p) { return armTroublePixels(p) > 0; }));

  VirtualArmProcess arm(dir.path());  // plugged in: COM1 appears
  ASSERT_FALSE(arm.devicePath().empty());
  ASSERT_TRUE(waitForText(digitizer.stderrPath(),
                          "Successfully connected to arm at COM1 baud rate 19200.\n", 1,
                          kTimeoutMs))
      << digitizer.stderrText();
  // the digitiser reads the arm, and the window says so: the arm's text is no longer a
  // warning, the connection is a green message above the status line
  EXPECT_EQ(arm.command("wait 5"), "ok waited 5");
  EXPECT_TRUE(until([](const WindowPixels& p) {
    return armTroublePixels(p) == 0 && p.count(0, H - 130, W - 40, H - 32, isGreen) > 0;
  }));
  ASSERT_TRUE(sendDeleteWindow(x.display(), window));
  EXPECT_EQ(digitizer.wait(), 0);
  arm.command("quit");
}
}  // namespace
