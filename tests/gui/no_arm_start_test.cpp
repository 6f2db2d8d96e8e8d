// the digitiser started without a terminal (standard input closed) and without an arm
// gives up connecting at the first prompt and opens its window
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "tests/support/gui_session.h"
#include "tests/support/pty_peer.h"
#include "tests/support/temp_dir.h"

namespace {
int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

std::string fdTarget(pid_t pid, int fd) {
  char target[PATH_MAX] = {};
  const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, size_t(n)) : std::string();
}

TEST(NoArmStart, WindowOpensAfterTheConnectionFails) {
  struct Case {
    const char* name;
    bool silentModule;  // COM1 is a line nobody answers on; else COM1 leads nowhere
    const char* heading;
  };
  const Case cases[] = {
      {"no device", false, "\nUnable to open serial port: port 1, 19200 baud\n"},
      {"silent line", true, "\nUnable to find the arm's electronics module: port 1, 19200 baud\n"},
  };
  XvfbServer x;
  ASSERT_FALSE(x.display().empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    PtyPeer line;
    ASSERT_TRUE(line.ok());
    const std::string device = c.silentModule ? line.slavePath() : "/nonexistent-serial-device";
    ASSERT_EQ(symlink(device.c_str(), dir.file("COM1").c_str()), 0);
    ChildProcess digitizer({builtBinary("stelvane-digitizer")}, x.display(), dir.path());

    const std::string window = waitForWindow(x.display(), "Stelvane Digitizer Application");
    ASSERT_FALSE(window.empty()) << digitizer.stderrText();
    // standard input is not taken over by the window system's socket
    EXPECT_EQ(fdTarget(digitizer.pid(), 0), "/dev/null");
    ASSERT_TRUE(sendDeleteWindow(x.display(), window));
    EXPECT_EQ(digitizer.wait(), 0);

    const std::string err = digitizer.stderrText(), out = digitizer.stdoutText();
    EXPECT_EQ(count(err, "Unable to connect to digitizer arm!\n"), 1) << err;
    EXPECT_EQ(count(out, c.heading), 1) << out;
    EXPECT_EQ(count(out, "Retrying"), 0) << out;
  }
}
}  // namespace
