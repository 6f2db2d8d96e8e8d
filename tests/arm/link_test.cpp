#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "arm/hci_link.h"
#include "arm/serial_port.h"
#include "arm/tick.h"
#include "tests/support/byte_string.h"
#include "tests/support/pty_peer.h"
#include "tests/support/slow_tick.h"

namespace {

// a link on port 1 pointed at a pseudo-terminal; handlers count their calls
class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer.ok());
    setSerialDeviceName(1, peer.slavePath());
    linkInit(link, 1, 9600);
    link.onPacketTimeout = count(timeouts);
    link.onModuleNotFound = count(notFound);
    link.onSessionRefused = count(refused);
    link.onPortOpenFailed = count(openFailed);
    link.onPortOutOfRange = count(outOfRange);
  }
  void TearDown() override {
    peer.stopScript();
    serialClose(1);
    setSerialDeviceName(1, "");
    setTickSource(nullptr);
  }
  static HciHandler count(int& n) {
    return [&n](HciLink&, HciStatus s) {
      ++n;
      return s;
    };
  }
  // the module answers every handshake with `reply` and "BEGIN" with a text
  void answerHandshake(const std::string& reply) {
    peer.onReceive("ZOLT", reply);
    peer.onReceive("BEGIN", std::string("HCI 3.1\0", 8), 1);
  }

  PtyPeer peer;
  HciLink link;
  int timeouts = 0, notFound = 0, refused = 0, openFailed = 0, outOfRange = 0;
};

TEST_F(LinkTest, HandshakeMatchingRule) {
  const struct {
    const char* reply;
    bool found;
  } cases[] = {
      {"ZOLT", true},    {"xZOLT", true},  // another byte, then the text
      {"ZOXZOLT", true},                   // a broken match starts over
      {"ZZOLT", false},                    // the breaking Z is not taken as a first letter again
      {"ZOL", false},    {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    PtyPeer module;
    setSerialDeviceName(1, module.slavePath());
    linkInit(link, 1, 9600);
    link.slowTimeout = c.found ? 3.0f : 0.3f;  // not-found cases need not take the full 3 s
    int missed = 0;
    link.onModuleNotFound = count(missed);
    module.onReceive("ZOLT", c.reply);
    module.onReceive("BEGIN", std::string("v\0", 2), 1);
    module.startScript();
    HciStatus s = hciConnect(link);
    module.stopScript();
    EXPECT_EQ(s, c.found ? HciStatus::ok : HciStatus::moduleNotFound);
    EXPECT_EQ(missed, c.found ? 0 : 1);
    EXPECT_EQ(module.received().compare(0, 5, "\xC5ZOLT"), 0);  // end-session byte first
    EXPECT_EQ(module.received().find("BEGIN") != std::string::npos, c.found);
    serialClose(1);
  }
}

TEST_F(LinkTest, ConnectBeginsTheSession) {
  answerHandshake("ZOLT");
  peer.startScript();
  // the handshake is written again when no echo came within the settle pause, and each
  // late echo would then land before the identity text; stretched, a loaded machine's
  // peer still answers the first one in time
  setTickSource(slowedTick<30>);
  EXPECT_EQ(hciConnect(link), HciStatus::ok);
  EXPECT_STREQ(link.identity201, "HCI 3.1");
  EXPECT_FALSE(serialOpen(1, 9600));  // the port stays open for the session
}

TEST_F(LinkTest, ConnectFailuresPassTheirHandlerOnce) {
  link.slowTimeout = 1.0f;
  peer.onReceive("ZOLT", "ZOLT");  // found, but "BEGIN" goes unanswered
  peer.startScript();
  EXPECT_EQ(hciConnect(link), HciStatus::sessionRefused);
  EXPECT_EQ(refused, 1);
  serialClose(1);

  link.port = 5;
  EXPECT_EQ(hciConnect(link), HciStatus::portOutOfRange);
  EXPECT_EQ(outOfRange, 1);

  link.port = 2;
  setSerialDeviceName(2, "/nonexistent/tty");
  EXPECT_EQ(hciConnect(link), HciStatus::portOpenFailed);
  EXPECT_EQ(openFailed, 1);
  setSerialDeviceName(2, "");

  // a handler's answer replaces the status
  link.port = 1;
  link.onPortOpenFailed = [](HciLink&, HciStatus) { return HciStatus::retryOperation; };
  setSerialDeviceName(1, "/nonexistent/tty");
  EXPECT_EQ(hciConnect(link), HciStatus::retryOperation);
  EXPECT_EQ(refused + outOfRange + openFailed + timeouts + notFound, 3);
}

TEST_F(LinkTest, DispatchTakesTheStatusSlotThenTheDefault) {
  const struct {
    HciStatus status;
    HciHandler HciLink::*slot;
  } slots[] = {
      {HciStatus::packetTimeout, &HciLink::onPacketTimeout},
      {HciStatus::portOutOfRange, &HciLink::onPortOutOfRange},
      {HciStatus::corruptPacket, &HciLink::onCorruptPacket},
      {HciStatus::moduleNotFound, &HciLink::onModuleNotFound},
      {HciStatus::sessionRefused, &HciLink::onSessionRefused},
      {HciStatus::portOpenFailed, &HciLink::onPortOpenFailed},
      {HciStatus::passwordRejected, &HciLink::onPasswordRejected},
      {HciStatus::firmwareTooOld, &HciLink::onFirmwareTooOld},
      {HciStatus::parameterFormatUnknown, &HciLink::onParameterFormatUnknown},
      {HciStatus::retryOperation, &HciLink::onAnyFailure},
  };
  for (const auto& c : slots) {
    SCOPED_TRACE(hciStatusText(c.status));
    HciLink l;
    linkInit(l, 1, 9600);
    EXPECT_EQ(dispatchStatus(l, c.status), c.status);  // every slot empty
    HciStatus seen = HciStatus::ok;
    l.*c.slot = [&seen](HciLink&, HciStatus s) {
      seen = s;
      return HciStatus::firmwareTooOld;
    };
    EXPECT_EQ(dispatchStatus(l, c.status), HciStatus::firmwareTooOld);
    EXPECT_EQ(seen, c.status);
  }
  HciLink l;
  linkInit(l, 1, 9600);
  int defaults = 0;
  l.onAnyFailure = count(defaults);
  EXPECT_EQ(dispatchStatus(l, HciStatus::corruptPacket), HciStatus::corruptPacket);
  EXPECT_EQ(dispatchStatus(l, HciStatus::ok), HciStatus::ok);
  EXPECT_EQ(dispatchStatus(l, HciStatus::packetIncomplete), HciStatus::packetIncomplete);
  EXPECT_EQ(defaults, 1);
}

TEST_F(LinkTest, SetPortNormalisesAndFastTimeoutIsATenthEverywhere) {
  for (int rate : {9600, 14400, 19200, 38400, 57600, 115200, 19, 0}) {
    SCOPED_TRACE(rate);
    HciLink l;
    l.onAnyFailure = count(timeouts);
    l.outstandingRequests = 3;
    l.awaitingHeader = false;
    linkSetPort(l, 2, rate);
    EXPECT_EQ(l.port, 2);
    EXPECT_EQ(l.baud, normaliseBaud(rate));
    EXPECT_EQ(l.fastTimeout, 0.1f);
    EXPECT_EQ(millisecondsOf(l.fastTimeout), 100);
    EXPECT_EQ(l.slowTimeout, 3.0f);
    EXPECT_TRUE(l.awaitingHeader);
    EXPECT_EQ(l.outstandingRequests, 0);
    EXPECT_TRUE(bool(l.onAnyFailure));  // only linkInit empties the slots
    strcpy(l.identity204, "Beta");
    linkInit(l, 2, rate);
    EXPECT_FALSE(bool(l.onAnyFailure));
    EXPECT_STREQ(l.identity204, "");
  }
}

// the module's answers to the string commands: echo, then the text and its NUL
void answerStrings(PtyPeer& peer, const std::string texts[7]) {
  for (int c = 200; c <= 206; ++c) {
    peer.onReceive(bytes({c}), bytes({c}) + texts[c - 200] + std::string(1, '\0'), 1);
  }
}

TEST_F(LinkTest, IdentityStringsFillTheirSlotsAndLongTextsAreCut) {
  const std::string texts[7] = {
      "Serial 123",   "MicroHCI", "ROM 2.3", "Model XL", std::string(45, 'B') + "eta",
      "Format DH0.5", ""};
  ASSERT_TRUE(serialOpen(1, 9600));
  link.fastTimeout = 2.0f;  // a loaded machine must not pass for a silent module
  answerStrings(peer, texts);
  peer.startScript();
  ASSERT_EQ(readIdentityStrings(link), HciStatus::ok);
  EXPECT_STREQ(link.identity200, "Serial 123");
  EXPECT_STREQ(link.identity201, "MicroHCI");
  EXPECT_STREQ(link.identity202, "ROM 2.3");
  EXPECT_STREQ(link.identity203, "Model XL");
  EXPECT_EQ(std::string(link.identity204), std::string(31, 'B'));  // cut, terminated
  EXPECT_STREQ(link.identity205, "Format DH0.5");  // the rest of the long text was dropped
  EXPECT_STREQ(link.identity206, "");
  EXPECT_EQ(peer.received(), bytes({200, 201, 202, 203, 204, 205, 206}));
  EXPECT_EQ(timeouts, 0);
}

TEST_F(LinkTest, IdentityTimeouts) {
  // no echo at all: the time-out handler runs once and the next command is not sent
  ASSERT_TRUE(serialOpen(1, 9600));
  peer.startScript();
  uint32_t start = tickCount();
  EXPECT_EQ(readIdentityStrings(link), HciStatus::packetTimeout);
  EXPECT_GE(uint32_t(tickCount() - start), 100u);
  EXPECT_EQ(timeouts, 1);
  EXPECT_TRUE(peer.waitForReceived(bytes({200}), 2000));
  peer.stopScript();
  EXPECT_EQ(peer.received(), bytes({200}));

  // echo, then a text that never ends: partial text kept, returned without a handler
  PtyPeer module;
  serialClose(1);
  setSerialDeviceName(1, module.slavePath());
  ASSERT_TRUE(serialOpen(1, 9600));
  link.fastTimeout = 0.5f;  // the echo must not be missed on a loaded machine
  module.onReceive(bytes({200}), bytes({200}) + "Seri", 1);
  module.startScript();
  EXPECT_EQ(readIdentityStrings(link), HciStatus::packetTimeout);
  EXPECT_STREQ(link.identity200, "Seri");
  EXPECT_EQ(timeouts, 1);
}

// sends `filler` every 10 ms for `ms` milliseconds from the script thread
PtyPeer::Action stream(int ms) {
  return [ms](PtyPeer& p) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      p.send("x");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));  // pacing the stream
    }
  };
}

TEST_F(LinkTest, EchoWaitLivesWhileOtherBytesArriveAndEndsAFastTimeoutAfter) {
  ASSERT_TRUE(serialOpen(1, 9600));
  // 1 s rather than the 0.1 s of every real rate: the stream's 10 ms pacing must not look
  // like silence when a loaded machine holds the stream's thread back; the slow time-out far
  // away, so that only the silence after the stream can end the wait early
  link.fastTimeout = 1.0f;
  link.slowTimeout = 60.0f;
  peer.onReceive(bytes({200}), stream(400), 1);
  peer.startScript();
  uint32_t start = tickCount();
  EXPECT_EQ(readIdentityStrings(link), HciStatus::packetTimeout);
  uint32_t took = tickCount() - start;
  EXPECT_GE(took, 1350u);   // about 400 ms of stream, then 1 s of silence
  EXPECT_LT(took, 30000u);  // the silence ended it, not the slow time-out
  EXPECT_EQ(timeouts, 1);
}

TEST_F(LinkTest, EchoWaitEndsAtTheSlowTimeoutWhenTheStreamNeverStops) {
  ASSERT_TRUE(serialOpen(1, 9600));
  link.slowTimeout = 0.3f;
  link.fastTimeout = 0.25f;
  peer.onReceive(bytes({200}), stream(1000), 1);
  peer.startScript();
  uint32_t start = tickCount();
  EXPECT_EQ(readIdentityStrings(link), HciStatus::packetTimeout);
  uint32_t took = tickCount() - start;
  EXPECT_GE(took, 300u);
  EXPECT_LT(took, 800u);  // well before the stream ends
  EXPECT_EQ(timeouts, 1);
}

TEST_F(LinkTest, BlockReplies) {
  ASSERT_TRUE(serialOpen(1, 9600));
  link.fastTimeout = 2.0f;  // the echoes must not be missed on a loaded machine
  std::string block36;
  for (int i = 0; i < 36; ++i) block36 += char(i * 7);
  std::string block50(50, 'q');
  peer.onReceive(bytes({0xC0}), bytes({0x11, 0xC0, 36}) + block36, 1);  // noise before echo
  peer.onReceive(bytes({0xD3}), bytes({0xD3, 50}) + block50, 1);
  peer.startScript();
  unsigned char buf[40];
  int len = -1;
  ASSERT_EQ(readBlockReply(link, 0xC0, buf, 40, len), HciStatus::ok);
  EXPECT_EQ(len, 36);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 36), block36);
  // longer than the buffer: what fits is stored, the rest read and dropped
  unsigned char small[12];
  ASSERT_EQ(readBlockReply(link, 0xD3, small, 12, len), HciStatus::ok);
  EXPECT_EQ(len, 12);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(small), 12), std::string(12, 'q'));
  EXPECT_EQ(serialReadByte(1), -1);
  EXPECT_EQ(timeouts, 0);
}

TEST_F(LinkTest, BlockReplyEmptyAndTruncated) {
  ASSERT_TRUE(serialOpen(1, 9600));
  link.slowTimeout = 0.2f;
  link.fastTimeout = 0.5f;  // the echoes must not be missed on a loaded machine
  peer.onReceive(bytes({0xC0}), bytes({0xC0, 0}), 1);
  peer.onReceive(bytes({0xD3}), bytes({0xD3, 10}) + "12345", 1);
  peer.startScript();
  unsigned char buf[40];
  int len = -1;
  EXPECT_EQ(readBlockReply(link, 0xC0, buf, 40, len), HciStatus::ok);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(readBlockReply(link, 0xD3, buf, 40, len), HciStatus::packetTimeout);
  EXPECT_EQ(len, 5);       // partial block kept
  EXPECT_EQ(timeouts, 0);  // a late block is not a handler's business
  EXPECT_EQ(readBlockReply(link, 0xC0, buf, 40, len), HciStatus::packetTimeout);  // no echo
  EXPECT_EQ(len, 0);
  EXPECT_EQ(timeouts, 1);
}

TEST_F(LinkTest, DisconnectEndsTheSessionAndFreesThePort) {
  ASSERT_TRUE(serialOpen(1, 9600));
  // close drops unsent output; the pause before it lets the end-session byte out. a pty
  // hands bytes over from a kernel worker, so on a loaded machine the pause is stretched.
  setTickSource(slowedTick<30>);
  hciDisconnect(link);
  setTickSource(nullptr);
  EXPECT_EQ(peer.receive(1, 1000), bytes({0xC5}));
  EXPECT_TRUE(serialOpen(1, 9600));
  serialClose(1);
  hciDisconnect(link);  // harmless on a closed port
  EXPECT_EQ(peer.receive(1, 50), "");
}

TEST_F(LinkTest, RecoveryDropsInputAndResetsTheReader) {
  ASSERT_TRUE(serialOpen(1, 9600));
  ASSERT_TRUE(peer.send("stale"));
  ASSERT_TRUE(serialWaitReadable(1, 1000));
  link.awaitingHeader = false;
  link.bytesRemaining = 7;
  link.outstandingRequests = 4;
  recoverFromTimeout(link);
  EXPECT_EQ(serialReadByte(1), -1);
  EXPECT_TRUE(link.awaitingHeader);
  EXPECT_EQ(link.bytesRemaining, 0);
  EXPECT_EQ(link.outstandingRequests, 0);

  ASSERT_TRUE(peer.send("junk"));
  ASSERT_TRUE(serialWaitReadable(1, 1000));
  setTickSource(slowedTick<30>);  // the zero byte must get out before the flush, as above
  flushModule(link);
  setTickSource(nullptr);
  EXPECT_EQ(peer.receive(1, 1000), bytes({0x00}));
  EXPECT_EQ(serialReadByte(1), -1);
}

}  // namespace
