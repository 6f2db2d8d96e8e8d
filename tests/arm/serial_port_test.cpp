/*
 * Tests the serial port layer: a process-wide table of numbered ports, each named after a device
 * path (a name set explicitly, else a COMn link in the working directory, else /dev/ttyS with one
 * less than the port number), opened exclusively as a raw 8N1 line, with byte and block reads,
 * writes bounded by a 2048-byte queue, flush, close and a readable reason for a failed open. Most
 * tests use a pseudo-terminal peer as the device and check its slave's termios or the bytes it
 * receives. Free functions are tested for baud normalisation, seconds-to-milliseconds truncation,
 * and pauses and per-port timers driven by a fake tick across the 32-bit wrap, plus the real tick
 * against CLOCK_MONOTONIC.
 */
#include "arm/serial_port.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "arm/tick.h"
#include "tests/support/pty_peer.h"
#include "tests/support/slow_tick.h"
#include "tests/support/temp_dir.h"

namespace {

// every test leaves the process-wide port table as it found it
class SerialPortTest : public ::testing::Test {
 protected:
  // Ports 1 to 4 are closed and unnamed and the real tick restored, whatever a test changed.
  void TearDown() override {
    for (int port = 1; port <= 4; ++port) {
      serialClose(port);
      setSerialDeviceName(port, "");
    }
    setTickSource(nullptr);
  }
  PtyPeer peer;
};

TEST_F(SerialPortTest, InvalidAndUnopenedPortsFailHarmlessly) {
  ASSERT_TRUE(peer.ok());
  unsigned char buf[4];
  // Out-of-range numbers and a valid but unopened port must all return failure values: -1 from a
  // byte read, a count of 0, false from writes, while flush and close do nothing.
  for (int port : {0, 5, -1, 2}) {  // 2 is valid but never opened
    SCOPED_TRACE(port);
    EXPECT_EQ(isValidPort(port), port == 2);
    if (port != 2) {
      EXPECT_FALSE(serialOpen(port, 9600));
    }
    EXPECT_EQ(serialReadByte(port), -1);
    EXPECT_EQ(serialReadBlock(port, buf, 4, 0.01f), 0);
    EXPECT_FALSE(serialWriteByte(port, 'a'));
    EXPECT_FALSE(serialWriteString(port, "a"));
    serialFlush(port);
    serialClose(port);
  }
  EXPECT_EQ(serialDeviceName(0), "");
  // a rate of 0 is refused before the device is touched: the port opens right after
  setSerialDeviceName(1, peer.slavePath());
  EXPECT_FALSE(serialOpen(1, 0));
  EXPECT_TRUE(serialOpen(1, 9600));
}

TEST_F(SerialPortTest, DeviceNameFollowsLocalComLinkElseTtyS) {
  TempDir dir;
  ScopedChdir here(dir.path());
  // The temporary directory holds no COM links, so port 1 maps to /dev/ttyS0 and port 4 to
  // /dev/ttyS3.
  EXPECT_EQ(serialDeviceName(1), "/dev/ttyS0");
  EXPECT_EQ(serialDeviceName(4), "/dev/ttyS3");
  // The name is the link itself, not its target, yet opening port 2 through it reaches the
  // pseudo-terminal.
  ASSERT_EQ(symlink(peer.slavePath().c_str(), "COM2"), 0);
  EXPECT_EQ(serialDeviceName(2), "COM2");
  ASSERT_TRUE(serialOpen(2, 19200));
  EXPECT_TRUE(serialWriteString(2, "hi"));
  EXPECT_EQ(peer.receive(2, 1000), "hi");
  // a link to an unplugged device still names the port: the open fails, no fallback
  ASSERT_EQ(symlink("/nonexistent/ttyUSB9", "COM3"), 0);
  EXPECT_EQ(serialDeviceName(3), "COM3");
  EXPECT_FALSE(serialOpen(3, 9600));
  // An explicit name overrides both the link and the default, and an empty name restores the
  // default.
  setSerialDeviceName(4, peer.slavePath());
  EXPECT_EQ(serialDeviceName(4), peer.slavePath());
  setSerialDeviceName(4, "");
  EXPECT_EQ(serialDeviceName(4), "/dev/ttyS3");
}

TEST_F(SerialPortTest, OpenIsExclusiveEvenThroughAnotherPortNumber) {
  setSerialDeviceName(1, peer.slavePath());
  setSerialDeviceName(2, peer.slavePath());
  ASSERT_TRUE(serialOpen(1, 9600));
  EXPECT_FALSE(serialOpen(1, 9600));
  EXPECT_FALSE(serialOpen(2, 9600));  // same device: the lock holds, root or not
  serialClose(1);
  EXPECT_TRUE(serialOpen(2, 9600));  // closing released the device for the next user
  serialClose(2);
  EXPECT_TRUE(serialOpen(1, 9600));
}

// Each failing open leaves a reason for that port, built from the device name and the cause.
TEST_F(SerialPortTest, OpenFailuresNameTheDeviceAndTheReason) {
  TempDir dir;
  ScopedChdir here(dir.path());
  ASSERT_EQ(symlink("/nonexistent/ttyUSB9", "COM3"), 0);
  EXPECT_FALSE(serialOpen(3, 9600));
  // A link's reason names both the link and its missing target.
  EXPECT_EQ(serialOpenFailure(3),
            "COM3 (a link to /nonexistent/ttyUSB9) is missing: is the arm's serial adapter "
            "plugged in?");

  setSerialDeviceName(1, peer.slavePath());
  setSerialDeviceName(2, peer.slavePath());
  ASSERT_TRUE(serialOpen(1, 9600));
  // A successful open leaves no reason.
  EXPECT_EQ(serialOpenFailure(1), "");
  EXPECT_FALSE(serialOpen(2, 9600));
  EXPECT_EQ(serialOpenFailure(2),
            peer.slavePath() + " is in use by another program (another digitiser?)");

  // a plain file opens but is no serial line
  const std::string plain = dir.file("plain");
  {
    FILE* f = fopen(plain.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
  }
  setSerialDeviceName(4, plain);
  EXPECT_FALSE(serialOpen(4, 9600));
  // Matched as a substring, since the reason may go on after this text.
  EXPECT_NE(serialOpenFailure(4).find(plain + " is not a serial line"), std::string::npos);

  // no permission: root is never refused, so only an ordinary user sees it
  if (geteuid() != 0) {
    // A file with no permissions makes the open fail for an ordinary user.
    ASSERT_EQ(chmod(plain.c_str(), 0), 0);
    EXPECT_FALSE(serialOpen(4, 9600));
    EXPECT_EQ(serialOpenFailure(4), plain +
                                        ": permission denied; add yourself to the dialout group "
                                        "(sudo adduser $USER dialout) and log in again");
  }
}

// Each rate is opened fresh and the flags are read from the slave side, where serialOpen applied
// them.
TEST_F(SerialPortTest, LineIsRaw8N1WithoutFlowControlAtEveryRate) {
  setSerialDeviceName(1, peer.slavePath());
  for (int rate : {9600, 14400, 19200, 38400, 57600, 115200}) {
    SCOPED_TRACE(rate);
    ASSERT_TRUE(serialOpen(1, rate));
    termios t{};
    ASSERT_EQ(tcgetattr(peer.slaveFd(), &t), 0);
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    // No parity, one stop bit and no hardware flow control; CLOCAL ignores modem lines.
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_NE(t.c_cflag & CLOCAL, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    serialClose(1);
  }
}

TEST_F(SerialPortTest, ReadByteTakesQueuedBytesOneAtATimeWithoutWaiting) {
  setSerialDeviceName(1, peer.slavePath());
  ASSERT_TRUE(serialOpen(1, 9600));
  // With nothing queued the read returns -1 at once instead of blocking.
  EXPECT_EQ(serialReadByte(1), -1);
  // Bytes at and above 0x80 must come back as 0x80 to 0xFF, never negative.
  ASSERT_TRUE(peer.send(std::string("\x01\xFE\x80", 3)));
  // Waits until the peer's bytes have reached the port, since the reads below do not wait.
  ASSERT_TRUE(serialWaitReadable(1, 2000));
  EXPECT_EQ(serialReadByte(1), 0x01);
  EXPECT_EQ(serialReadByte(1), 0xFE);
  EXPECT_EQ(serialReadByte(1), 0x80);
  EXPECT_EQ(serialReadByte(1), -1);
}

TEST_F(SerialPortTest, ReadBlockEndsAtItsTimeLimitWithAShortCount) {
  setSerialDeviceName(1, peer.slavePath());
  ASSERT_TRUE(serialOpen(1, 9600));
  unsigned char buf[16] = {};
  ASSERT_TRUE(peer.send("abc"));
  uint32_t start = tickCount();
  // Only 3 of 10 bytes arrive, so the read runs out its 0.2 s limit and returns 3; the upper bound
  // allows for a busy machine.
  EXPECT_EQ(serialReadBlock(1, buf, 10, 0.2f), 3);
  uint32_t took = tickCount() - start;
  EXPECT_GE(took, 200u);
  EXPECT_LT(took, 1500u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "abc");
  // all bytes there: returns at once with the full count
  ASSERT_TRUE(peer.send("0123456789"));
  EXPECT_EQ(serialReadBlock(1, buf, 10, 5.0f), 10);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 10), "0123456789");
}

TEST_F(SerialPortTest, WritesAndTheOutputQueueLimit) {
  setSerialDeviceName(1, peer.slavePath());
  ASSERT_TRUE(serialOpen(1, 115200));
  EXPECT_TRUE(serialWriteByte(1, 0xC5));
  // 0x178 is written as its low byte, 'x'.
  EXPECT_TRUE(serialWriteByte(1, 0x100 + 'x'));  // only the low byte goes out
  // An empty text succeeds and sends nothing.
  EXPECT_TRUE(serialWriteString(1, ""));
  EXPECT_TRUE(serialWriteString(1, "ZOLT"));
  EXPECT_EQ(peer.receive(6, 1000), "\xC5xZOLT");
  // a text must fit the 2048-byte queue: 2048 characters never do, nothing is sent
  EXPECT_FALSE(serialWriteString(1, std::string(2048, 'a').c_str()));
  // 2047 bytes fit, so the limit is strictly below the queue size.
  EXPECT_TRUE(serialWriteString(1, std::string(2047, 'b').c_str()));
  std::string got = peer.receive(2047, 2000);
  EXPECT_EQ(got, std::string(2047, 'b'));
}

TEST_F(SerialPortTest, FlushAndCloseDropPendingInput) {
  setSerialDeviceName(1, peer.slavePath());
  ASSERT_TRUE(serialOpen(1, 9600));
  ASSERT_TRUE(peer.send("junk"));
  ASSERT_TRUE(serialWaitReadable(1, 2000));
  // Flush drops input already queued at the port.
  serialFlush(1);
  EXPECT_EQ(serialReadByte(1), -1);
  ASSERT_TRUE(peer.send("more"));
  ASSERT_TRUE(serialWaitReadable(1, 2000));
  // Close drops "more" as well: the reopened port reads nothing.
  serialClose(1);
  ASSERT_TRUE(serialOpen(1, 9600));
  EXPECT_EQ(serialReadByte(1), -1);
}

// Short forms expand to the rate they begin, such as 19 or 192 to 19200; other values go to the
// nearer rate, with ties going down, e.g. 12000, midway between 9600 and 14400, gives 9600 and
// 12001 gives 14400; zero and negatives give 9600.
TEST(NormaliseBaud, Table) {
  const struct {
    int requested, rate;
  } cases[] = {
      {14, 14400},    {144, 14400},   {14400, 14400},   {19, 19200},
      {192, 19200},   {19200, 19200}, {38, 38400},      {384, 38400},
      {57, 57600},    {58, 57600},    {576, 57600},     {96, 9600},
      {115, 115200},  {1152, 115200}, {115200, 115200}, {2400, 9600},
      {2, 9600},      {50, 57600},    {12000, 9600},    {12001, 14400},
      {16800, 14400}, {16801, 19200}, {28800, 19200},   {28801, 38400},
      {48000, 38400}, {86400, 57600}, {86401, 115200},  {100000, 115200},
      {0, 9600},      {-5, 9600},     {999, 115200},    {2147483647, 115200},
  };
  for (const auto& c : cases) EXPECT_EQ(normaliseBaud(c.requested), c.rate) << c.requested;
}

// 0.015f is a little below 0.015 in single precision, so it truncates to 14 ms; negative seconds
// give 0.
TEST(Milliseconds, SinglePrecisionSecondsTruncate) {
  EXPECT_EQ(millisecondsOf(0.015f), 14);
  EXPECT_EQ(millisecondsOf(0.05f), 50);
  EXPECT_EQ(millisecondsOf(0.1f), 100);
  EXPECT_EQ(millisecondsOf(3.0f), 3000);
  EXPECT_EQ(millisecondsOf(0.0f), 0);
  EXPECT_EQ(millisecondsOf(-1.0f), 0);
}

TEST_F(SerialPortTest, PauseLastsItsTicksAcrossTheWrap) {
  // With a step of 1 each tick read advances the fake clock by one, so the clock after the call
  // counts the reads.
  setTickSource(FakeTick::read);
  FakeTick::step = 1;
  // The second start lies 8 ticks before the 32-bit wrap, which a 14-tick pause crosses.
  for (uint32_t begin : {1000u, 0xFFFFFFF8u}) {
    SCOPED_TRACE(begin);
    FakeTick::now = begin;
    pause(0.015f);
    EXPECT_EQ(uint32_t(FakeTick::now - begin - 1), 14u);  // the last tick read was begin + 14
    FakeTick::now = begin;
    pause(0.0f);
    EXPECT_EQ(uint32_t(FakeTick::now - begin - 1), 1u);
  }
}

TEST_F(SerialPortTest, TimerExpiresStrictlyAfterItsTimeAcrossTheWrap) {
  setTickSource(FakeTick::read);
  // With a step of 0 the clock moves only when the test sets it.
  FakeTick::step = 0;
  for (uint32_t begin : {5000u, 0xFFFFFFC0u}) {
    SCOPED_TRACE(begin);
    FakeTick::now = begin;
    setTimeout(3, 0.1f);
    startTimer(3);
    FakeTick::now = begin + 50;  // past the wrap for the second start
    EXPECT_FALSE(timerExpired(3));
    // A 100-tick timeout expires strictly after 100 ticks, so at 50 elapsed 101 - 50 = 51 remain.
    EXPECT_EQ(timerRemaining(3), 51);
    FakeTick::now = begin + 100;
    EXPECT_FALSE(timerExpired(3));
    FakeTick::now = begin + 101;
    EXPECT_TRUE(timerExpired(3));
    EXPECT_EQ(timerRemaining(3), 0);
  }
  // timers are per port; another port number is always expired, so no wait can hang on it
  EXPECT_TRUE(timerExpired(0));
  EXPECT_TRUE(timerExpired(5));
}

// judged between two reads of the clock, not against a time bound: a busy machine may
// stop the test for any time between them
TEST(Tick, IsTheMonotonicClockInMilliseconds) {
  const auto monotonicMs = [] {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
  };
  const uint32_t before = monotonicMs();
  const uint32_t tick = tickCount();
  const uint32_t after = monotonicMs();
  // Unsigned differences stay correct if the millisecond count wraps between the reads.
  EXPECT_LE(uint32_t(tick - before), uint32_t(after - before));
}

}  // namespace
