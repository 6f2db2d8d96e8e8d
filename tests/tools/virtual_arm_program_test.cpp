// the virtual-arm program itself: the COM link it makes and removes, and the digitiser's
// default port finding it in the working directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <climits>

#include "arm/hci_link.h"
#include "tests/support/gui_session.h"
#include "tests/support/piped_child.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/running_arm.h"

namespace {
// the program with its standard input and output on pipes
struct ArmProgram : PipedChild {
  // The built virtual-arm binary goes first, then the test's own arguments.
  explicit ArmProgram(std::vector<std::string> args) : PipedChild(withBinary(std::move(args))) {}
  std::string line() { return PipedChild::line(20000); }
  static std::vector<std::string> withBinary(std::vector<std::string> args) {
    args.insert(args.begin(), builtBinary("virtual-arm"));
    return args;
  }
};

// readlink writes no NUL, so the returned length bounds the string; a missing path or a non-link
// gives "".
std::string linkTarget(const std::string& path) {
  char buf[PATH_MAX];
  const ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
  return n < 0 ? "" : std::string(buf, size_t(n));
}
}  // namespace

TEST(VirtualArmProgram, TheDigitisersDefaultPortFindsItAndTheLinkGoesAtTheEnd) {
  // Both endings, the quit command and SIGTERM, must exit with 0 and remove the link.
  for (const char* ending : {"quit", "SIGTERM"}) {
    SCOPED_TRACE(ending);
    TempDir dir;
    ArmProgram arm({"--link", dir.path()});
    // The program's first line is its pseudo-terminal's path, and COM1 in the directory must point
    // to it.
    const std::string device = arm.line();
    ASSERT_EQ(device.compare(0, 9, "/dev/pts/"), 0) << device;
    EXPECT_EQ(linkTarget(dir.file("COM1")), device);
    {
      ScopedChdir here(dir.path());
      setSerialDeviceName(1, "");  // the rule: COM1 in the working directory
      ArmSession s;
      ASSERT_EQ(connectPatiently(s, 1, 19200), HciStatus::ok);
      // The identity the digitiser reads is the module's 0xCD text.
      EXPECT_STREQ(s.link.identity205, "Format DH0.5");
      armDisconnect(s);
    }
    if (std::string(ending) == "quit") {
      EXPECT_TRUE(arm.send("quit"));
      EXPECT_EQ(arm.line(), "> quit");
      EXPECT_EQ(arm.line(), "ok bye");
    } else {
      kill(arm.pid(), SIGTERM);
    }
    EXPECT_EQ(arm.wait(), 0);
    EXPECT_FALSE(fileExists(dir.file("COM1")));
  }
}

TEST(VirtualArmProgram, LeavesSomethingElseNamedLikeThePortAlone) {
  TempDir dir;
  writeFile(dir.file("COM2"), "notes");
  ArmProgram taken({"--link", dir.path(), "--port", "2"});
  // A regular file named COM2 is not replaced: the program exits with 1 and the file keeps its
  // contents.
  EXPECT_EQ(taken.wait(), 1);
  EXPECT_EQ(readFile(dir.file("COM2")), "notes");

  // a link left dangling by a killed run is replaced, and removed at the end
  ASSERT_EQ(symlink("/dev/pts/no-such", dir.file("COM3").c_str()), 0);
  ArmProgram arm({"--link", dir.path(), "--port", "3", "--no-pacing"});
  const std::string device = arm.line();
  EXPECT_EQ(linkTarget(dir.file("COM3")), device);
  EXPECT_TRUE(arm.send("quit"));
  EXPECT_EQ(arm.wait(), 0);
  EXPECT_EQ(linkTarget(dir.file("COM3")), "");
  // --baud with no value is a usage error and exits with 2.
  EXPECT_EQ(ArmProgram({"--baud"}).wait(), 2);  // usage
}

TEST(VirtualArmProgram, RunsAScriptAndAnswersEachLineInTurn) {
  TempDir dir;
  // The comment and blank lines get neither echo nor reply; each other line is echoed with "> "
  // and answered, and the out-of-reach error does not stop the script.
  writeFile(dir.file("demo.arm"), "# a comment\nmove 300 0 100\n\nmove 2000 0 0\npress 2\nquit\n");
  ArmProgram arm({"--no-link", "--script", dir.file("demo.arm")});
  EXPECT_EQ(arm.line().compare(0, 9, "/dev/pts/"), 0);
  EXPECT_EQ(arm.line(), "> move 300 0 100");
  EXPECT_EQ(arm.line().compare(0, 7, "ok tip "), 0);
  EXPECT_EQ(arm.line(), "> move 2000 0 0");
  EXPECT_EQ(arm.line(), "error: out of reach");
  EXPECT_EQ(arm.line(), "> press 2");
  EXPECT_EQ(arm.line(), "ok buttons 2");
  EXPECT_EQ(arm.line(), "> quit");
  EXPECT_EQ(arm.line(), "ok bye");
  EXPECT_EQ(arm.wait(), 0);
}
