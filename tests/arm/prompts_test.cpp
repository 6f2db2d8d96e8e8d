/*
 * Exercises the console prompt handlers that react to link failures, with console input and output
 * redirected to string streams and port 1 opened on a pseudo-terminal peer that records what the
 * host transmits. One table feeds each handler typed input and checks the status it returns, the
 * port and baud it leaves in the link, whether it closed the port and whether it sent a zero byte;
 * a second table checks the exact prompt text. Further tests check that the timeout notice resets
 * reader state without consuming input, and that armConnect with console handlers installed loops
 * through the prompts, shows a normalised rate on the next attempt and stops at end of input.
 * TearDown restores the tick source and console streams, then closes and unnames ports 1 and 2 so
 * later tests find the shared port table unchanged.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "arm/arm_session.h"
#include "arm/console_prompts.h"
#include "arm/serial_port.h"
#include "arm/tick.h"
#include "tests/support/scripted_module.h"
#include "tests/support/slow_tick.h"

namespace {
// The timeout notice prints only this heading, so it is the whole expected text for timeoutNotice
// in ExactTexts.
const std::string kTimeoutHeading = "\nTimed out waiting for packet: port 1, 9600 baud\n";

// the prompts talk through string streams; port 1 is a pseudo-terminal, open at 9600
class PromptTest : public ::testing::Test {
 protected:
  // Order matters: the peer must be ready before its slave path names port 1, the port must open
  // before linkInit binds the link to it, and the streams are set so handlers read typed input
  // from in and write to out.
  void SetUp() override {
    ASSERT_TRUE(peer.ok());
    peer.startScript();  // records what the host sends
    setSerialDeviceName(1, peer.slavePath());
    ASSERT_TRUE(serialOpen(1, 9600));
    linkInit(link, 1, 9600);
    setConsoleStreams(&in, &out);
  }
  // Port 2 is cleared too because cases retarget the link to port 2 and
  // PortOutOfRangeAgainThenAGoodPort names port 2 after a scripted module.
  void TearDown() override {
    setTickSource(nullptr);
    setConsoleStreams(nullptr, nullptr);
    for (int port = 1; port <= 2; ++port) {
      serialClose(port);
      setSerialDeviceName(port, "");
    }
  }
  // true when the port was closed by the handler (it opens again)
  bool portWasClosed() { return serialOpen(1, 9600); }

  // The pseudo-terminal behind port 1 between SetUp and the first case, which replaces it with its
  // own peer.
  PtyPeer peer;
  // The link state each handler reads and changes; tests compare its port and baud after the call.
  HciLink link;
  std::istringstream in;
  std::ostringstream out;
};

// Each row runs one handler on fresh input and a fresh peer, so a row's effects on the link, the
// port and the line cannot leak into the next.
TEST_F(PromptTest, EveryChoiceOfEveryHandler) {
  using S = HciStatus;
  // closes means the handler closed port 1, flushes means it sent a zero byte; port and baud are
  // what the link must hold afterwards, e.g. "c x 3 19k 57" skips "x" and "19k" as non-numbers and
  // leaves port 3 at a raw 57, since no rate is normalised here.
  struct Case {
    const char* name;
    HciStatus (*handler)(HciLink&, HciStatus);
    HciStatus status;
    const char* input;
    HciStatus result;
    bool closes, flushes;
    int port, baud;
  };
  // The status a handler returns to ask its caller to try the operation again; the other rows
  // return the status they were given, as with "p abc", where input ends before any number.
  const S retry = S::retryOperation;
  const Case cases[] = {
      {"out of range p", portOutOfRangePrompt, S::portOutOfRange, "p 2", retry, false, false, 2,
       9600},
      {"out of range P", portOutOfRangePrompt, S::portOutOfRange, "Pa 3", retry, false, false, 3,
       9600},
      {"out of range other", portOutOfRangePrompt, S::portOutOfRange, "x 2", S::portOutOfRange,
       false, false, 1, 9600},
      {"out of range eof", portOutOfRangePrompt, S::portOutOfRange, "", S::portOutOfRange, false,
       false, 1, 9600},
      {"out of range p abc", portOutOfRangePrompt, S::portOutOfRange, "p abc", S::portOutOfRange,
       false, false, 1, 9600},
      {"out of range p typo", portOutOfRangePrompt, S::portOutOfRange, "p 2x two 2", retry, false,
       false, 2, 9600},
      {"out of range p eof", portOutOfRangePrompt, S::portOutOfRange, "p", S::portOutOfRange, false,
       false, 1, 9600},
      {"corrupt f", corruptPacketPrompt, S::corruptPacket, "f", S::corruptPacket, false, true, 1,
       9600},
      {"corrupt F", corruptPacketPrompt, S::corruptPacket, "F", S::corruptPacket, false, true, 1,
       9600},
      {"corrupt x", corruptPacketPrompt, S::corruptPacket, "x", S::corruptPacket, false, false, 1,
       9600},
      {"corrupt eof", corruptPacketPrompt, S::corruptPacket, "", S::corruptPacket, false, false, 1,
       9600},
      {"not found a", moduleNotFoundPrompt, S::moduleNotFound, "a", S::moduleNotFound, false, false,
       1, 9600},
      {"not found abc", moduleNotFoundPrompt, S::moduleNotFound, "abc", S::moduleNotFound, false,
       false, 1, 9600},
      {"not found A", moduleNotFoundPrompt, S::moduleNotFound, "A", S::moduleNotFound, false, false,
       1, 9600},
      {"not found x", moduleNotFoundPrompt, S::moduleNotFound, "x", retry, true, false, 1, 9600},
      {"not found c", moduleNotFoundPrompt, S::moduleNotFound, "c 2 19", retry, true, false, 2, 19},
      {"not found C", moduleNotFoundPrompt, S::moduleNotFound, "C 3 38400", retry, true, false, 3,
       38400},
      {"not found eof", moduleNotFoundPrompt, S::moduleNotFound, "", S::moduleNotFound, false,
       false, 1, 9600},
      {"not found c abc", moduleNotFoundPrompt, S::moduleNotFound, "c 2 abc", S::moduleNotFound,
       true, false, 2, 9600},
      {"refused a", sessionRefusedPrompt, S::sessionRefused, "a", S::sessionRefused, false, false,
       1, 9600},
      {"refused Abort", sessionRefusedPrompt, S::sessionRefused, "Abort", S::sessionRefused, false,
       false, 1, 9600},
      {"refused x", sessionRefusedPrompt, S::sessionRefused, "x", retry, true, false, 1, 9600},
      {"refused eof", sessionRefusedPrompt, S::sessionRefused, "", S::sessionRefused, false, false,
       1, 9600},
      {"open failed a", portOpenFailedPrompt, S::portOpenFailed, "a", S::portOpenFailed, false,
       false, 1, 9600},
      {"open failed c", portOpenFailedPrompt, S::portOpenFailed, "c 2 19", retry, true, false, 2,
       19},
      {"open failed c typos", portOpenFailedPrompt, S::portOpenFailed, "c x 3 19k 57", retry, true,
       false, 3, 57},
      {"open failed x", portOpenFailedPrompt, S::portOpenFailed, "x", retry, false, false, 1, 9600},
      {"open failed eof", portOpenFailedPrompt, S::portOpenFailed, "", S::portOpenFailed, false,
       false, 1, 9600},
      {"open failed c eof", portOpenFailedPrompt, S::portOpenFailed, "c", S::portOpenFailed, true,
       false, 1, 9600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyPeer module;  // records what the host sends during this case
    module.startScript();
    // The previous case's port is closed so port 1 can be renamed to this case's peer and opened
    // exclusively.
    serialClose(1);
    setSerialDeviceName(1, module.slavePath());
    ASSERT_TRUE(serialOpen(1, 9600));
    linkInit(link, 1, 9600);
    // str() alone keeps the eof and fail flags left by the previous case's input, and every read
    // would then fail.
    in.clear();
    in.str(c.input);

    // the zero byte must leave the pseudo-terminal (handed over by a kernel worker) before
    // the flush that follows it, so its pause is stretched where the test looks for it
    if (c.flushes) setTickSource(tenthRateTick);
    EXPECT_EQ(c.handler(link, c.status), c.result);
    setTickSource(nullptr);
    EXPECT_EQ(link.port, c.port);
    EXPECT_EQ(link.baud, c.baud);
    // Reopening succeeds only if the handler closed port 1, since an open port cannot be opened a
    // second time.
    EXPECT_EQ(portWasClosed(), c.closes);
    // a marker after the handler's bytes: once it arrived, everything before it has
    ASSERT_TRUE(serialWriteByte(1, 'M'));
    ASSERT_TRUE(module.waitForReceived("M", 2000));
    const std::string sent = module.received();
    // A zero byte on the line must appear exactly in the rows that flush.
    EXPECT_EQ(sent.find('\0') != std::string::npos, c.flushes);
    if (!c.closes) {
      // A handler that leaves the port open must never have sent the byte 0xC5.
      EXPECT_EQ(sent.find('\xC5'), std::string::npos);
    }
    // Closes this case's port so the next case can rename port 1.
    serialClose(1);
  }
}

// Output is cleared before each case and the returned status is ignored; only the printed text is
// compared.
TEST_F(PromptTest, ExactTexts) {
  const std::string portHeading = ": port 1, 9600 baud\n";
  const std::string changeOrAbort =
      "   Type 'c' to change baud rate or port number and RETRY,\n   Type 'a' to ABORT,\n";
  const std::string newPortAndRate = "Type the new port -> Type the new baud rate -> ";
  struct Case {
    HciStatus (*handler)(HciLink&, HciStatus);
    HciStatus status;
    const char* input;
    std::string text;
  };
  const Case cases[] = {
      {timeoutNotice, HciStatus::packetTimeout, "", kTimeoutHeading},
      {portOutOfRangePrompt, HciStatus::portOutOfRange, "p 2",
       "\nPort number out of range" + portHeading +
           "   Type 'p' to try a different PORT,\n   Type any other key to ABORT.\n"
           "Type a new port to try -> "},
      {corruptPacketPrompt, HciStatus::corruptPacket, "f",
       "\nCorrupted packet" + portHeading +
           "   Type 'f' to FLUSH host serial buffer.\n   Type any other key to ABORT.\n"},
      {moduleNotFoundPrompt, HciStatus::moduleNotFound, "c 2 19",
       "\nUnable to find the arm's electronics module" + portHeading +
           "Check that the electronics module is plugged in and turned on.\n" + changeOrAbort +
           "   Type any other key to retry at same baud rate on same port.\n" + newPortAndRate +
           "Retrying...\n"},
      {sessionRefusedPrompt, HciStatus::sessionRefused, "x",
       "\nFound the arm's electronics module but can't begin session" + portHeading +
           "You must reset the electronics module and check all connections.\n"
           "   Type 'a' to ABORT,\n   Type any other key to restart.\nRetrying...\n"},
      {portOpenFailedPrompt, HciStatus::portOpenFailed, "c 2 19",
       "\nUnable to open serial port" + portHeading +
           "Check communications parameters and host hardware.\n" + changeOrAbort +
           "   Type any other key to restart.\n" + newPortAndRate + "Retrying...\n"},
      // a typo is named and asked for again
      {moduleNotFoundPrompt, HciStatus::moduleNotFound, "c 2 l9200 19200",
       "\nUnable to find the arm's electronics module" + portHeading +
           "Check that the electronics module is plugged in and turned on.\n" + changeOrAbort +
           "   Type any other key to retry at same baud rate on same port.\n" + newPortAndRate +
           "\"l9200\" is not a number.\nType the new baud rate -> Retrying...\n"},
  };
  for (const Case& c : cases) {
    // Re-initialised so every heading reads port 1, 9600 baud, whatever an earlier case typed.
    linkInit(link, 1, 9600);
    in.clear();
    in.str(c.input);
    out.str("");
    c.handler(link, c.status);
    EXPECT_EQ(out.str(), c.text);
  }
}

// no input is read; the reader is reset so that requests resume
TEST_F(PromptTest, TimeoutNoticeResetsTheReader) {
  // The stream holds a token that must still be unread afterwards, proving the notice reads
  // nothing.
  in.str("x");
  // Reader state set away from its reset values so each field's reset can be seen.
  link.outstandingRequests = 3;
  link.awaitingHeader = false;
  link.bytesRemaining = 5;
  EXPECT_EQ(timeoutNotice(link, HciStatus::packetTimeout), HciStatus::packetTimeout);
  EXPECT_EQ(link.outstandingRequests, 0);
  EXPECT_TRUE(link.awaitingHeader);
  EXPECT_EQ(link.bytesRemaining, 0);
  std::string unread;
  EXPECT_TRUE(in >> unread);
  EXPECT_EQ(unread, "x");
}

// the connection loop steered from the console
class PromptedConnectTest : public PromptTest {
 protected:
  // The base SetUp's open port 1 is closed so armConnect opens ports itself; the session is set up
  // before the console handlers are installed into it.
  void SetUp() override {
    PromptTest::SetUp();
    setTickSource(tenthRateTick);  // the scripted module may be held back on a busy machine
    serialClose(1);
    armSetup(s);
    installConsoleHandlers(s);
  }
  ArmSession s;
};

// Port 7 is out of range; typing "p 7" fails again and prompts once more, then "p 2" reaches the
// scripted module named as port 2, whose parameter block is 36 zero bytes.
TEST_F(PromptedConnectTest, PortOutOfRangeAgainThenAGoodPort) {
  ModuleReplies r;
  r.paramBlock = std::string(36, '\0');
  ScriptedModule module(r);
  module.start();
  setSerialDeviceName(2, module.peer().slavePath());
  in.str("p 7\np 2\n");
  EXPECT_EQ(armConnect(s, 7, 9600), HciStatus::ok);
  EXPECT_EQ(s.link.port, 2);
  const std::string o = out.str();
  const std::string heading = "\nPort number out of range: port 7, 9600 baud\n";
  ASSERT_NE(o.find(heading), std::string::npos);
  // A second heading for port 7 after the first shows the prompt was repeated.
  EXPECT_NE(o.find(heading, o.find(heading) + 1), std::string::npos);
}

// The device cannot open, so "c 1 19" retries and fails again; the second heading shows 19
// normalised to 19200, then "a" aborts with the open failure.
TEST_F(PromptedConnectTest, TypedRateIsNormalisedForTheNextAttempt) {
  setSerialDeviceName(1, "/nonexistent/serial-device");
  in.str("c 1 19\na\n");
  EXPECT_EQ(armConnect(s, 1, 9600), HciStatus::portOpenFailed);
  const std::string o = out.str();
  const size_t first = o.find("\nUnable to open serial port: port 1, 9600 baud\n");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(o.find("\nUnable to open serial port: port 1, 19200 baud\n", first), std::string::npos);
}

// without input (no terminal) the loop ends at the first prompt instead of retrying forever
TEST_F(PromptedConnectTest, EndOfInputEndsTheConnectionLoop) {
  // A missing device makes every open fail, so the loop depends only on console input.
  setSerialDeviceName(1, "/nonexistent/serial-device");
  in.str("");
  EXPECT_EQ(armConnect(s, 1, 9600), HciStatus::portOpenFailed);
  EXPECT_EQ(out.str().find("Retrying"), std::string::npos);
  // the prompt says which device failed and why
  EXPECT_NE(out.str().find("Unable to open serial port: port 1, 9600 baud\n"
                           "/nonexistent/serial-device is missing: is the arm's serial "
                           "adapter plugged in?\n"),
            std::string::npos)
      << out.str();
}
}  // namespace
