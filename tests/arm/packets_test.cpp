#include "arm/packets.h"

#include <gtest/gtest.h>

#include <string>

#include "arm/serial_port.h"
#include "arm/tick.h"
#include "tests/support/byte_string.h"
#include "tests/support/pty_peer.h"
#include "tests/support/slow_tick.h"

namespace {

TEST(MotionRequestByte, Table) {
  const struct {
    bool timer;
    int analog, encoders, byte;
  } cases[] = {
      {false, 0, 6, 0x03}, {false, 0, 0, 0x00},   {true, 0, 0, 0x20},  {false, 1, 5, 0x05},
      {false, 2, 1, 0x05}, {false, 3, 0, 0x08},   {false, 4, 7, 0x0A}, {false, 5, 6, 0x0F},
      {true, 8, 9, 0x2E},  {false, -1, -1, 0x00},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(motionRequestByte(c.timer, c.analog, c.encoders), c.byte)
        << c.timer << " " << c.analog << " " << c.encoders;
  }
}

TEST(PacketDataLength, EveryHeaderRange) {
  const struct {
    int header, length;
  } cases[] = {
      {0x80, 1},  {0xA0, 3},  {0x84, 4},  {0x88, 6},   {0x8C, 10}, {0x81, 11}, {0x82, 15},
      {0x83, 13}, {0x85, 14}, {0xAF, 24}, {0xAE, 26},  {0xBF, 24}, {0xC1, 12}, {0xC2, 0},
      {0xC4, 1},  {0xC5, 0},  {0xC6, 24}, {0xCF, 0},   {0xD2, 1},  {0xD4, 1},  {0xFF, 1},
      {0x00, -1}, {0x05, -1}, {0x7F, -1}, {0x100, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(packetDataLength(c.header), c.length) << c.header;
  for (int h : {0xC0, 0xC3, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xD0, 0xD1, 0xD3}) {
    EXPECT_EQ(packetDataLength(h), -1) << h;
  }
  for (int h = 0x80; h <= 0xFF; ++h) EXPECT_LE(packetDataLength(h), kPacketDataMax) << h;
}

// the reader and decoder on byte arrays: no port, no clock, no handler
class PacketBytesTest : public ::testing::Test {
 protected:
  void SetUp() override { linkInit(link, 1, 9600); }
  // hands the whole array over: its status, and every byte must have been taken
  HciStatus take(const std::string& data) {
    std::size_t used = 0;
    const HciStatus s = takePacketBytes(link, reinterpret_cast<const unsigned char*>(data.data()),
                                        data.size(), used);
    EXPECT_EQ(used, data.size());
    return s;
  }
  HciLink link;
};

// a link on port 1, open on a pseudo-terminal; the handlers count their calls
class PacketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer.ok());
    setSerialDeviceName(1, peer.slavePath());
    linkInit(link, 1, 9600);
    ASSERT_TRUE(serialOpen(1, link.baud));
    link.fastTimeout = 2.0f;  // a loaded machine must not pass for a silent module
    link.onPacketTimeout = [this](HciLink&, HciStatus s) { return ++timeouts, s; };
    link.onCorruptPacket = [this](HciLink&, HciStatus s) { return ++corrupt, s; };
  }
  void TearDown() override {
    peer.stopScript();
    serialClose(1);
    setSerialDeviceName(1, "");
    setTickSource(nullptr);
  }
  // polls until something other than packetIncomplete, waiting for bytes in between
  HciStatus pollUntilDone() {
    for (int i = 0; i < 1000; ++i) {
      HciStatus s = pollPacket(link);
      if (s != HciStatus::packetIncomplete) return s;
      serialWaitReadable(1, timerRemaining(1));
    }
    return HciStatus::packetIncomplete;
  }
  // the module's bytes, then one poll cycle to completion
  HciStatus deliver(const std::string& data) {
    EXPECT_TRUE(peer.send(data));
    EXPECT_TRUE(serialWaitReadable(1, 1000));
    return pollUntilDone();
  }

  PtyPeer peer;
  HciLink link;
  int timeouts = 0, corrupt = 0;
};

// 0x83: buttons, then six encoder counts of two 7-bit bytes each
const std::string k83 =
    bytes({0x83, 0x01, 0x7F, 0x7F, 0x00, 0x01, 0x40, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06});

TEST_F(PacketTest, MotionPacketWithSixEncoders) {
  requestMotionPacket(link, false, 0, 6);
  EXPECT_EQ(peer.receive(1, 1000), bytes({0x03}));
  EXPECT_EQ(link.outstandingRequests, 1);
  link.encoder[6] = 99;
  ASSERT_EQ(deliver(k83), HciStatus::ok);
  EXPECT_EQ(link.buttons, 1);
  EXPECT_EQ(link.buttonBits[0], 1);
  EXPECT_EQ(link.buttonBits[1], 0);
  const int counts[6] = {16383, 1, 8192, 130, 388, 646};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(link.encoder[i], counts[i]) << i;
    EXPECT_TRUE(link.encoderUpdated[i]) << i;
  }
  EXPECT_FALSE(link.encoderUpdated[6]);
  EXPECT_EQ(link.encoder[6], 99);
  EXPECT_FALSE(link.timerUpdated);
  EXPECT_EQ(link.outstandingRequests, 0);
  EXPECT_EQ(timeouts + corrupt, 0);
}

TEST_F(PacketBytesTest, AnalogueLowBitsGoOnlyToTheChannelsCarried) {
  // 0x85: buttons, analogue 0x40 and 0x10, low bits 0x60, five encoders
  link.analog[2] = 7;
  ASSERT_EQ(take(bytes({0x85, 0x00, 0x40, 0x10, 0x7F, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})),
            HciStatus::ok);
  EXPECT_EQ(link.analog[0], 129);
  EXPECT_EQ(link.analog[1], 33);
  EXPECT_EQ(link.analog[2], 7);  // not carried: untouched by the low bits
  EXPECT_TRUE(link.analogUpdated[1]);
  EXPECT_FALSE(link.analogUpdated[2]);
  EXPECT_EQ(link.encoder[4], 9 * 128 + 10);
  EXPECT_FALSE(link.encoderUpdated[5]);

  // 0xAE, the longest packet: time stamp, eight channels, seven encoders
  std::string p = bytes({0xAE, 0x42, 0x12, 0x34});
  for (int i = 0; i < 8; ++i) p += char(i + 1);
  p += char(0x55);  // 1010101: channels 1, 3, 5, 7 get their low bit
  for (int i = 0; i < 14; ++i) p += char(i);
  ASSERT_EQ(p.size(), size_t(1 + packetDataLength(0xAE)));
  ASSERT_EQ(take(p), HciStatus::ok);
  EXPECT_EQ(link.buttons, 0x42);
  EXPECT_EQ(link.buttonBits[1], 2);
  EXPECT_EQ(link.buttonBits[6], 0x40);
  EXPECT_TRUE(link.timerUpdated);
  EXPECT_EQ(link.timer, 0x12 * 128 + 0x34);
  const int analog[8] = {3, 4, 7, 8, 11, 12, 15, 16};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(link.analog[i], analog[i]) << i;
  for (int i = 0; i < 7; ++i) EXPECT_EQ(link.encoder[i], 2 * i * 128 + 2 * i + 1) << i;
  EXPECT_TRUE(link.encoderUpdated[6]);
}

TEST_F(PacketBytesTest, SpecialPackets) {
  link.encoderUpdated[0] = link.timerUpdated = link.analogUpdated[3] = true;
  link.encoder[0] = 55;
  link.buttons = 3;
  ASSERT_EQ(take(bytes({0xC2})), HciStatus::ok);
  EXPECT_FALSE(link.encoderUpdated[0] || link.timerUpdated || link.analogUpdated[3]);
  EXPECT_EQ(link.encoder[0], 55);
  EXPECT_EQ(link.buttons, 3);

  ASSERT_EQ(take(bytes({0xD2, 0x33})), HciStatus::ok);
  EXPECT_TRUE(link.reportReceived);
  EXPECT_EQ(link.reportByte, 0x33);
  ASSERT_EQ(take(bytes({0xCF})), HciStatus::ok);
  EXPECT_FALSE(link.reportReceived);

  ASSERT_EQ(take(bytes({0xC1, 1, 2, 0, 0, 0xFF, 0xFF, 0, 1, 0x80, 0, 0, 9})), HciStatus::ok);
  const int special[6] = {258, 0, 65535, 1, 32768, 9};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(link.specialValues[i], special[i]) << i;
}

// the answer to "six encoders" (0x83: buttons and 12 bytes of counts) is taken only as
// such: a packet for other groups, a special packet, or a data byte with its top bit set
// (damage the line has no checksum for) is not it
TEST_F(PacketBytesTest, OnlyTheAnswerAskedForIsAMotionAnswer) {
  const int sixEncoders = motionRequestByte(false, 0, 6);
  std::string counts(12, '\x11');
  const struct {
    const char* what;
    std::string packet;
    bool answer;
  } cases[] = {
      {"the answer", bytes({0x83, 0x01}) + counts, true},
      {"its header with bit 4 set", bytes({0x93, 0x01}) + counts, true},
      {"a time stamp not asked for", bytes({0xA3, 0x01, 0x00, 0x00}) + counts, false},
      {"five encoders", bytes({0x81, 0x01}) + counts.substr(2), false},
      {"a special packet", bytes({0xC2}), false},
      {"a button byte with the top bit", bytes({0x83, 0x81}) + counts, false},
      {"the last count byte with the top bit", bytes({0x83, 0x01}) + counts.substr(1) + "\x91",
       false},
  };
  for (const auto& c : cases) {
    linkInit(link, 1, 9600);
    ASSERT_EQ(take(c.packet), HciStatus::ok) << c.what;
    EXPECT_EQ(isMotionAnswer(link, sixEncoders), c.answer) << c.what;
  }
}

TEST_F(PacketTest, ConfigurationPacketOnRequest) {
  std::string config = bytes({0xC6, 0x45, 0x12, 0x34});
  for (int k = 0; k < 8; ++k) config += char(0x10 * k);
  config += char(0x41);  // 1000001: low bit into configBytes[0] and [6]
  for (int k = 0; k < 6; ++k) config += bytes({0x3F, 0xFF - k});
  peer.onReceive(bytes({0xC6}), config, 1);
  peer.startScript();
  ASSERT_EQ(requestConfiguration(link), HciStatus::ok);
  const int flags[7] = {1, 0, 4, 0, 0, 0, 64};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(link.configFlags[k], flags[k]) << k;
  EXPECT_EQ(link.configWord, 0x1234);
  const int cb[8] = {1, 0x10, 0x20, 0x30, 0x40, 0x50, 0x61, 0x70};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(link.configBytes[k], cb[k]) << k;
  for (int k = 0; k < 6; ++k) EXPECT_EQ(link.maxCount[k], 0x3FFF - k) << k;
  EXPECT_EQ(link.outstandingRequests, 0);
  EXPECT_TRUE(link.awaitingHeader);
}

TEST_F(PacketTest, ConfigurationRequestTimesOutThroughItsHandlerOnce) {
  link.fastTimeout = 0.1f;
  uint32_t start = tickCount();
  EXPECT_EQ(requestConfiguration(link), HciStatus::packetTimeout);
  EXPECT_GE(uint32_t(tickCount() - start), 100u);
  EXPECT_EQ(timeouts, 1);
  EXPECT_EQ(peer.receive(1, 1000), bytes({0xC6}));
}

TEST_F(PacketTest, CorruptionIsReportedOnceAndTheNextHeaderReadsNormally) {
  const struct {
    std::string bad;
    int outstandingAfter;  // from two requests
  } cases[] = {
      {bytes({0x05}), 2},        // stray byte: not a header, no request answered
      {bytes({0xC3}), 1},        // undefined length
      {bytes({0xC5}), 1},        // defined, rejected
      {bytes({0xC4, 0x83}), 1},  // its data byte is read with it, even one that looks a header
      {bytes({0xD4, 0x00}), 1}, {bytes({0xFF, 0x83}), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(static_cast<unsigned char>(c.bad[0])));
    resetPacketState(link);
    corrupt = 0;
    requestMotionPacket(link, false, 0, 6);
    requestMotionPacket(link, false, 0, 6);
    EXPECT_EQ(deliver(c.bad), HciStatus::corruptPacket);
    EXPECT_EQ(corrupt, 1);
    EXPECT_EQ(link.outstandingRequests, c.outstandingAfter);
    EXPECT_TRUE(link.awaitingHeader);
    EXPECT_EQ(pollPacket(link), HciStatus::packetIncomplete);  // reported once, not again
    EXPECT_EQ(deliver(k83), HciStatus::ok);
    EXPECT_EQ(link.encoder[0], 16383);
    EXPECT_EQ(corrupt, 1);
    EXPECT_EQ(timeouts, 0);
  }
}

TEST_F(PacketBytesTest, EveryTruncationOfAPacketCompletesOnceTheRestArrives) {
  for (std::size_t cut = 1; cut < k83.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(take(k83.substr(0, cut)), HciStatus::packetIncomplete);
    EXPECT_FALSE(link.awaitingHeader);
    link.encoder[5] = 0;
    EXPECT_EQ(take(k83.substr(cut)), HciStatus::ok);
    EXPECT_EQ(link.encoder[5], 646);
    EXPECT_TRUE(link.awaitingHeader);
  }
}

TEST_F(PacketBytesTest, APacketEndsWhereItsHeaderSaysAndCorruptionIsReported) {
  // two packets back to back: the first is taken alone
  const std::string two = k83 + bytes({0xD2, 0x33});
  std::size_t used = 0;
  EXPECT_EQ(
      takePacketBytes(link, reinterpret_cast<const unsigned char*>(two.data()), two.size(), used),
      HciStatus::ok);
  EXPECT_EQ(used, k83.size());
  EXPECT_EQ(link.encoder[0], 16383);
  EXPECT_FALSE(link.reportReceived);
  // stray bytes, undefined and rejected headers; the next packet reads normally
  for (const std::string& bad :
       {bytes({0x05}), bytes({0xC3}), bytes({0xC5}), bytes({0xC4, 0x83}), bytes({0xFF, 0x83})}) {
    SCOPED_TRACE(int(static_cast<unsigned char>(bad[0])));
    EXPECT_EQ(take(bad), HciStatus::corruptPacket);
    EXPECT_TRUE(link.awaitingHeader);
    EXPECT_EQ(take(bytes({0xD2, 0x44})), HciStatus::ok);
    EXPECT_EQ(link.reportByte, 0x44);
  }
}

TEST_F(PacketTest, PollTimesOutAfter100msOfSilence) {
  link.fastTimeout = 0.1f;
  requestMotionPacket(link, false, 0, 6);
  uint32_t start = tickCount();
  EXPECT_EQ(pollUntilDone(), HciStatus::packetTimeout);
  EXPECT_GT(uint32_t(tickCount() - start), 100u);
  EXPECT_EQ(timeouts, 1);
}

TEST_F(PacketTest, DataStoppingMidPacketTimesOutAndKeepsTheReaderState) {
  link.fastTimeout = 0.1f;
  requestMotionPacket(link, false, 0, 6);
  EXPECT_EQ(deliver(k83.substr(0, 5)), HciStatus::packetTimeout);
  EXPECT_EQ(timeouts, 1);
  EXPECT_FALSE(link.awaitingHeader);
  EXPECT_EQ(link.bytesRemaining, 9);
  EXPECT_EQ(link.outstandingRequests, 0);
  // the rest arrives late: the packet is still completed
  link.fastTimeout = 5.0f;
  setTimeout(1, link.fastTimeout);
  startTimer(1);
  EXPECT_EQ(deliver(k83.substr(5)), HciStatus::ok);
  EXPECT_EQ(link.encoder[5], 646);
}

TEST_F(PacketTest, UnaskedHeaderLeavesNoNegativeCountBehind) {
  link.fastTimeout = 0.1f;
  setTickSource(FakeTick::read);
  FakeTick::now = 1000;
  FakeTick::step = 0;
  ASSERT_EQ(deliver(bytes({0xC2})), HciStatus::ok);  // nobody asked for it
  EXPECT_EQ(link.outstandingRequests, 0);
  FakeTick::now += 500;  // the deadline the header started is long past
  requestMotionPacket(link, false, 0, 6);
  EXPECT_EQ(link.outstandingRequests, 1);
  EXPECT_EQ(pollPacket(link), HciStatus::packetIncomplete);  // a fresh deadline runs
  FakeTick::now += 101;
  EXPECT_EQ(pollPacket(link), HciStatus::packetTimeout);
  EXPECT_EQ(timeouts, 1);
}

TEST_F(PacketTest, ResetReturnsTheReaderToAwaitingAHeader) {
  requestMotionPacket(link, false, 0, 6);
  requestMotionPacket(link, false, 0, 6);
  ASSERT_TRUE(peer.send(k83.substr(0, 3)));
  ASSERT_TRUE(serialWaitReadable(1, 1000));
  EXPECT_EQ(pollPacket(link), HciStatus::packetIncomplete);
  EXPECT_EQ(link.bytesRemaining, 11);
  EXPECT_EQ(link.outstandingRequests, 1);
  resetPacketState(link);
  EXPECT_TRUE(link.awaitingHeader);
  EXPECT_EQ(link.bytesRemaining, 0);
  EXPECT_EQ(link.outstandingRequests, 0);
  EXPECT_EQ(link.writePos, 1);
  serialFlush(1);
  EXPECT_EQ(deliver(k83), HciStatus::ok);
}

}  // namespace
