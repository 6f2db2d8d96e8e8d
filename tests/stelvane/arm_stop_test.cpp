// stelvane arm where things are odd: a settings file that is no file is reported and
// ignored, and a stop signal ends the command at once, at its prompt or while it shows
// the live tip
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/gui_session.h"
#include "tests/support/piped_child.h"
#include "tests/support/process_end.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/running_arm.h"

namespace {
// the first line of the child's output that holds `part`; "" when it ends first (an empty
// line reads as "" too, so a fixed number of lines is looked at)
std::string lineWith(PipedChild& child, const std::string& part) {
  for (int i = 0; i < 100; ++i) {
    const std::string line = child.line(20000);
    if (line.find(part) != std::string::npos) return line;
  }
  return "";
}
}  // namespace

TEST(StelvaneArm, AnOddSettingsFileIsIgnoredAndAStopEndsTheLiveTip) {
  const struct {
    const char* kind;
    const char* reason;
  } cases[] = {{"fifo", "a FIFO, not a settings file"},
               {"zero", "a device, not a settings file"},
               {"folder", "a folder, not a settings file"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    TempDir dir;
    ScopedChdir here(dir.path());
    VirtualArmOptions o;
    o.baud = 115200;
    RunningArm arm(o);
    ASSERT_EQ(symlink(arm.slavePath().c_str(), "COM1"), 0);
    if (std::string(c.kind) == "fifo") {
      ASSERT_EQ(mkfifo("SVTIP.DAT", 0600), 0);
    }
    if (std::string(c.kind) == "zero") {
      ASSERT_EQ(symlink("/dev/zero", "SVTIP.DAT"), 0);
    }
    if (std::string(c.kind) == "folder") {
      ASSERT_EQ(mkdir("SVTIP.DAT", 0700), 0);
    }
    PipedChild child({builtBinary("stelvane"), "arm", "1", "115200"});
    const std::string ignored = lineWith(child, "SVTIP.DAT");
    EXPECT_NE(ignored.find(std::string("ignored: ") + c.reason), std::string::npos) << ignored;
    ASSERT_NE(lineWith(child, "Live tip"), "");
    ASSERT_EQ(kill(child.pid(), SIGTERM), 0);
    EXPECT_TRUE(endsWithin(child.pid(), 1000));
    EXPECT_EQ(child.wait(), 0);
  }
}

TEST(StelvaneArm, AStopAtAConsolePromptEndsTheCommand) {
  TempDir dir;
  ScopedChdir here(dir.path());
  ASSERT_EQ(symlink("/nonexistent-serial-device", "COM1"), 0);
  for (const int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    PipedChild child({builtBinary("stelvane"), "arm"});
    ASSERT_NE(lineWith(child, "Type 'a' to ABORT"), "");
    ASSERT_EQ(kill(child.pid(), sig), 0);
    EXPECT_TRUE(endsWithin(child.pid(), 1000));
    EXPECT_EQ(child.wait(), 2);
  }
}
