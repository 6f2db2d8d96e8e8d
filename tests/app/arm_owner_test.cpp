#include "app/arm_owner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "arm/console_prompts.h"
#include "arm/serial_port.h"
#include "arm/tick.h"
#include "model/operator_messages.h"
#include "tests/support/line_speed.h"
#include "tests/support/log_capture.h"
#include "tests/support/offline_app.h"
#include "tests/support/scripted_module.h"
#include "tests/support/slow_tick.h"
#include "tests/support/temp_dir.h"

namespace {
// the arm's owner connecting at start-up, in a private working directory, with the
// console prompts on string streams, the debug output captured and the link's time-outs
// and pauses stretched (a loaded machine may hold the scripted module back)
class ArmConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setConsoleStreams(&in, &out);
    setSerialDeviceName(1, "/nonexistent/serial-device");
    setTickSource(tenthRateTick);
  }
  void TearDown() override {
    setTickSource(nullptr);
    setConsoleStreams(nullptr, nullptr);
    for (int port = 1; port <= 2; ++port) setSerialDeviceName(port, "");
  }
  TempDir dir;
  ScopedChdir here{dir.path()};
  LogCapture log;
  const std::string& logged = log.text();
  std::istringstream in;
  std::ostringstream out;
};

// the operator types port 2 and rate 19: COM2 opens at 19200, the message keeps the
// port and rate the digitiser was started with
TEST_F(ArmConnectionTest, PortAndRateTypedAtThePrompt) {
  ModuleReplies r;
  r.paramBlock = parameterBlock(std::vector<int>(18, 0));
  ScriptedModule module(r);
  ASSERT_TRUE(module.peer().ok());
  module.start();
  ASSERT_EQ(symlink(module.peer().slavePath().c_str(), "COM2"), 0);
  in.str("c 2 19\n");
  {
    ArmOwner arm;
    EXPECT_TRUE(arm.connect(1, 9600));
    EXPECT_EQ(logged, "Successfully connected to arm at COM1 baud rate 9600.\n");
    EXPECT_EQ(arm.port(), 2);
    EXPECT_EQ(arm.baud(), 19200);
    ASSERT_NE(arm.session(), nullptr);
    EXPECT_STREQ(arm.session()->lengthUnit, "mm");
    EXPECT_EQ(lineSpeed(module.peer().slaveFd()), 19200);
    log.clear();
  }
  EXPECT_EQ(logged, "Disconnecting from arm.\n");
  EXPECT_TRUE(module.peer().waitForReceived("\xC5", 2000));  // session ended
}

// a tip-offset line that is not taken is told to the operator, not dropped in silence
TEST_F(ArmConnectionTest, IgnoredTipOffsetLinesAreTold) {
  ModuleReplies r;
  r.paramBlock = parameterBlock(std::vector<int>(18, 0));
  ScriptedModule module(r);
  ASSERT_TRUE(module.peer().ok());
  module.start();
  setSerialDeviceName(1, module.peer().slavePath());
  writeFile("SVTIP.DAT", "D5Delta 1e40\nA5Delta=0.1\n");
  clearOperatorMessages();
  ArmOwner arm;
  ASSERT_TRUE(arm.connect(1, 9600));
  EXPECT_NEAR(arm.session()->A[5], 2.54, 1e-5);
  EXPECT_EQ(arm.session()->D[5], 0);
  std::string told;
  for (const OperatorMessage& m : operatorMessagesSince(0))
    if (m.text.find("SVTIP.DAT") != std::string::npos)
      told += (m.kind == MessageKind::error ? "error: " : "info: ") + m.text + "\n";
  EXPECT_EQ(told,
            "info: Stylus corrections from SVTIP.DAT: D5Delta 0, D4Delta 0, A5Delta 0.1 inches.\n"
            "error: SVTIP.DAT line 1 ignored: 1e+40 inches is more than a stylus can be off by "
            "(3 inches at most): \"D5Delta 1e40\"\n");
}

TEST_F(ArmConnectionTest, RunsOnWithoutAnArm) {
  in.str("");  // no terminal: the prompt gives up
  const std::uint64_t before =
      operatorMessagesSince(0).empty() ? 0 : operatorMessagesSince(0).back().sequence;
  {
    ArmOwner arm;
    EXPECT_FALSE(arm.connect(1, 19200));
    const std::string why =
        "/nonexistent/serial-device is missing: is the arm's serial adapter plugged in?\n";
    EXPECT_EQ(logged, why + "Unable to connect to digitizer arm!\n");
    EXPECT_EQ(out.str().rfind("\nUnable to open serial port: port 1, 19200 baud\n" + why, 0), 0u);
    // the window shows both as errors
    const auto told = operatorMessagesSince(before);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].kind, MessageKind::error);
    EXPECT_EQ(told[1].kind, MessageKind::error);
    EXPECT_EQ(told[1].text, "Unable to connect to digitizer arm!");
    log.clear();
  }
  EXPECT_EQ(logged, "Disconnecting from arm.\n");
}

// an owner that never connects touches no port and says nothing, even at its end
TEST_F(ArmConnectionTest, WithoutAConnectionTouchesNoPort) {
  {
    ArmOwner arm;
    arm.startSampling(nullptr);
    EXPECT_FALSE(arm.sampling());
  }
  EXPECT_EQ(logged, "");
  EXPECT_EQ(out.str(), "");
}
}  // namespace

namespace {
// wake-ups from the owner's threads, counted for a test that waits on them
class Wakes {
 public:
  std::function<void()> callback() {
    return [this] {
      std::lock_guard<std::mutex> lock(mutex_);
      ++count_;
      woken_.notify_all();
    };
  }
  // waits for wake-ups until test holds; false after timeoutMs
  bool until(const std::function<bool()>& test, int timeoutMs = 30000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      const unsigned seen = count_;
      lock.unlock();
      if (test()) return true;
      lock.lock();
      if (!woken_.wait_until(lock, deadline, [&] { return count_ != seen; })) return false;
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  unsigned count_ = 0;
};

struct Pipe {
  Pipe() {
    if (pipe2(fd, O_CLOEXEC) != 0) fd[0] = fd[1] = -1;
  }
  ~Pipe() {
    for (int f : fd)
      if (f >= 0) close(f);
  }
  void write(const std::string& text) {
    ASSERT_EQ(::write(fd[1], text.data(), text.size()), ssize_t(text.size()));
  }
  void closeWriter() {
    close(fd[1]);
    fd[1] = -1;
  }
  int fd[2];
};
}  // namespace

// the start-up prompt waits on its own thread: the window meanwhile shows what the console
// asks (its own lines and what the operator typed), and the owner's end calls the wait off
// instead of waiting for an answer that may never come
TEST_F(ArmConnectionTest, StartUpPromptShowsItsQuestionAndIsCalledOffAtTheEnd) {
  Pipe console;
  Wakes wakes;
  std::ostringstream echo;
  {
    ArmOwner arm;
    arm.startConnecting(1, 19200, console.fd[0], echo, wakes.callback());
    EXPECT_TRUE(arm.connecting());
    const std::vector<std::string> asked = {
        "Unable to open serial port: port 1, 19200 baud",
        "/nonexistent/serial-device is missing: is the arm's serial adapter plugged in?",
        "Check communications parameters and host hardware.",
        "   Type 'c' to change baud rate or port number and RETRY,",
        "   Type 'a' to ABORT,",
        "   Type any other key to restart."};
    ASSERT_TRUE(wakes.until([&] { return arm.consoleQuestion() == asked; }));
    std::vector<std::string> changing = asked;
    changing.push_back("c");
    changing.push_back("Type the new port -> ");
    console.write("c\n");
    ASSERT_TRUE(wakes.until([&] { return arm.consoleQuestion() == changing; }));
    EXPECT_TRUE(arm.connecting());
  }
  EXPECT_NE(logged.find("Unable to connect to digitizer arm!\n"), std::string::npos) << logged;
  EXPECT_EQ(logged.substr(logged.size() - 24), "Disconnecting from arm.\n");
  // the console saw the prompt's own text, and nothing was read from the test's streams
  EXPECT_EQ(echo.str().rfind("\nUnable to open serial port: port 1, 19200 baud\n", 0), 0u);
  EXPECT_NE(echo.str().find("Type the new port -> "), std::string::npos);
  EXPECT_EQ(out.str(), "");
}

// without a terminal the start-up connection gives up at once; the arm plugged in
// afterwards is found by the sampler's looking, told as a connection, and read
TEST_F(ArmConnectionTest, AnArmPluggedInAfterStartUpIsFound) {
  setTickSource(slowedTick<2>);  // a look every 4 s of real time
  const std::string device = dir.file("adapter");
  setSerialDeviceName(1, device);
  Pipe console;
  console.closeWriter();
  Wakes wakes;
  std::ostringstream echo;
  auto editor = offlineApp();
  Capture capture;
  ArmOwner arm;
  arm.startConnecting(1, 9600, console.fd[0], echo, wakes.callback());
  bool ended = false;
  ASSERT_TRUE(
      wakes.until([&] { return (ended = arm.takeNews(*editor, capture).connectionEnded); }));
  EXPECT_FALSE(arm.connected());
  EXPECT_TRUE(arm.sampling());
  EXPECT_NE(logged.find("Unable to connect to digitizer arm!\n"), std::string::npos) << logged;

  ModuleReplies r;
  r.paramBlock = parameterBlock(std::vector<int>(18, 0));
  ScriptedModule module(r);
  ASSERT_TRUE(module.peer().ok());
  const int counts[6] = {1, 2, 3, 4, 5, 6};
  module.setMotionReply(motionPacket(0, counts));
  module.start();
  ASSERT_EQ(symlink(module.peer().slavePath().c_str(), device.c_str()), 0);
  bool found = false;
  std::size_t samples = 0;
  ASSERT_TRUE(wakes.until([&] {
    const ArmOwner::News news = arm.takeNews(*editor, capture);
    for (const LinkEvent& e : news.events) found = found || e.kind == LinkEvent::Kind::found;
    samples += news.samples;
    return found && samples > 0;
  }));
  EXPECT_TRUE(arm.connected());
  EXPECT_NE(logged.find("Successfully connected to arm at COM1 baud rate 9600.\n"),
            std::string::npos)
      << logged;
}
