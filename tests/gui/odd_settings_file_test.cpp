// a settings file that is no file (a FIFO nobody writes, an endless device, a folder) is
// reported and ignored: the digitiser still connects and opens its window, and a stop
// signal still ends it at once
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "tests/support/gui_session.h"
#include "tests/support/process_end.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_arm_process.h"

TEST(OddSettingsFile, IsReportedAndTheDigitiserStaysStoppable) {
  XvfbServer x;
  ASSERT_FALSE(x.display().empty());
  const struct {
    const char* kind;
    const char* reason;
  } cases[] = {{"fifo", "a FIFO, not a settings file"},
               {"zero", "a device, not a settings file"},
               {"folder", "a folder, not a settings file"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    TempDir dir;
    const std::string settings = dir.file("SVTIP.DAT");
    if (std::string(c.kind) == "fifo") {
      ASSERT_EQ(mkfifo(settings.c_str(), 0600), 0);
    }
    if (std::string(c.kind) == "zero") {
      ASSERT_EQ(symlink("/dev/zero", settings.c_str()), 0);
    }
    if (std::string(c.kind) == "folder") {
      ASSERT_EQ(mkdir(settings.c_str(), 0700), 0);
    }
    VirtualArmProcess arm(dir.path());
    ChildProcess digitizer({builtBinary("stelvane-digitizer")}, x.display(), dir.path());
    ASSERT_FALSE(waitForWindow(x.display(), "Stelvane Digitizer Application").empty())
        << digitizer.stderrText();
    ASSERT_EQ(arm.command("wait 5"), "ok waited 5") << digitizer.stderrText();
    const std::string log = digitizer.stderrText();
    EXPECT_NE(log.find("Successfully connected to arm"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("SVTIP.DAT ignored: ") + c.reason + ".\n"), std::string::npos)
        << log;
    ASSERT_EQ(kill(digitizer.pid(), SIGTERM), 0);
    EXPECT_TRUE(endsWithin(digitizer.pid(), 1000)) << digitizer.stderrText();
    EXPECT_EQ(digitizer.wait(), 128 + SIGTERM);
    arm.command("quit");
  }
}
