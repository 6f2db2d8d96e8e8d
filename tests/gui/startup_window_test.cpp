// the real binary on a private X server: its window appears, and closing it the way
// a window manager does ends the process through the exit hook
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/gui_session.h"
#include "tests/support/temp_dir.h"

namespace {
int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

TEST(StartupWindow, OpensTitledWindowAndClosesThroughTheExitHook) {
  XvfbServer x;
  ASSERT_FALSE(x.display().empty());
  TempDir dir;
  // no arm: COM1 leads nowhere, and standard input is closed
  ASSERT_EQ(symlink("/nonexistent-serial-device", dir.file("COM1").c_str()), 0);
  ChildProcess digitizer({builtBinary("stelvane-digitizer")}, x.display(), dir.path());

  const std::string window = waitForWindow(x.display(), "Stelvane Digitizer Application");
  ASSERT_FALSE(window.empty()) << digitizer.stderrText();
  const std::string geometry = runOnDisplay(x.display(), "xdotool getwindowgeometry " + window);
  EXPECT_NE(geometry.find("Geometry: 640x480"), std::string::npos) << geometry;

  ASSERT_TRUE(sendDeleteWindow(x.display(), window));
  EXPECT_EQ(digitizer.wait(), 0);
  EXPECT_EQ(count(digitizer.stderrText(), "Disconnecting from arm.\n"), 1)
      << digitizer.stderrText();
}
}  // namespace
