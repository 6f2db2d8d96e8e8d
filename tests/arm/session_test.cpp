/*
 * Tests for ArmSession. They cover how an eighteen-word parameter block is decoded into alpha, A
 * and D, including length-unit scaling and the SVTIP.DAT tip offsets read from the working
 * directory. They also cover the format check, the extended block that gives beta, and connection
 * tests against a scripted module on a pseudo-terminal. Each fixture test gets a fresh armSetup
 * session in its own temporary directory. Port 1 is closed and its device name cleared afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "arm/arm_session.h"
#include "arm/serial_port.h"
#include "arm/tick.h"
#include "tests/support/scripted_module.h"
#include "tests/support/slow_tick.h"
#include "tests/support/temp_dir.h"

namespace {
const double kPi = 3.1415926535898;

// a block of eighteen words, all 0 but the ones given
std::string blockWith(std::initializer_list<std::pair<int, int>> words) {
  // Indices 0-5 land in alpha, 6-11 in A and 12-17 in D (see the selection in the first test).
  // Indices must stay below 18, because operator[] does no range check.
  std::vector<int> w(18, 0);
  for (auto [index, value] : words) w[size_t(index)] = value;
  return parameterBlock(w);
}

// Copies raw bytes into the session as if received, so parseParameterBlock can be run without a
// port. The block must fit paramBlock, because memcpy does no bounds check. The length is stored
// separately so a truncated block, such as 34 bytes, is seen as such.
void holdBlock(ArmSession& s, const std::string& block) {
  std::memcpy(s.paramBlock, block.data(), block.size());
  s.paramBlockLength = int(block.size());
}

// sessions run in a private working directory (SVTIP.DAT is read from there) and leave
// the process-wide port table as they found it
class ArmSessionTest : public ::testing::Test {
 protected:
  void SetUp() override { armSetup(s); }
  // Port 1 is shared process-wide, so it is closed and unnamed after every test, including the
  // connection tests.
  void TearDown() override {
    serialClose(1);
    setSerialDeviceName(1, "");
  }
  // dir is declared before here, so the directory exists when here is built from its path.
  // Destruction runs in reverse order, so here goes first.
  TempDir dir;
  ScopedChdir here{dir.path()};
  ArmSession s;
};

TEST_F(ArmSessionTest, ParameterWordsAreDecodedSigned) {
  struct Word {
    int index, value;
    const char* unit;
    double expected;
  };
  // Length words are in thousandths of an inch. For example, 5000 is 5.0 in, or 5 × 25.4 = 127 mm.
  // 0xFC18 read as signed 16 bits is -1000.
  const Word cases[] = {
      {0, 0x4000, "inches", kPi / 2},   // alpha[0]
      {0, 0xC000, "inches", -kPi / 2},  // alpha[0], negative
      {6, 5000, "mm", 127.0},           // A[0]
      {6, 5000, "inches", 5.0},         // A[0]
      {17, 0xFC18, "inches", -1.0},     // D[5] = -1000 thousandths
  };
  for (const Word& c : cases) {
    SCOPED_TRACE(c.index);
    setLengthUnit(s, c.unit);
    holdBlock(s, blockWith({{c.index, c.value}}));
    ASSERT_TRUE(parseParameterBlock(s));
    const float got = c.index < 6    ? s.alpha[c.index]
                      : c.index < 12 ? s.A[c.index - 6]
                                     : s.D[c.index - 12];
    EXPECT_FLOAT_EQ(got, float(c.expected));
  }
}

TEST_F(ArmSessionTest, TipOffsetFileAdjustsTheFreshBlockOnce) {
  const std::string block = blockWith({{10, 1000}, {11, 2000}, {16, 3000}, {17, 4000}});
  setLengthUnit(s, "mm");
  holdBlock(s, block);

  ASSERT_TRUE(parseParameterBlock(s));  // no file: exactly the block times the scale
  // Without a tip offset file, D[4] is 3000 / 1000 × 25.4 = 76.2 mm, exactly the same float
  // computation.
  EXPECT_EQ(s.D[4], float(3000 / 1000.0 * 25.4));
  EXPECT_EQ(s.D[5], float(4000 / 1000.0 * 25.4));
  EXPECT_EQ(s.A[5], float(2000 / 1000.0 * 25.4));

  writeFile("SVTIP.DAT", "D4Delta=0.25\nD5Delta 1\nA5Delta=0.5\n");
  // Both passes expect the same values, so the offsets are added to each freshly decoded block,
  // not accumulated.
  for (int pass = 0; pass < 2; ++pass) {  // parsing again does not apply the offsets twice
    ASSERT_TRUE(parseParameterBlock(s));
    // D4Delta is subtracted: 76.2 - 0.25 × 25.4. D5Delta and A5Delta are added: 101.6 + 25.4 and
    // 50.8 + 12.7. A[4] has no key and stays at 25.4.
    EXPECT_NEAR(s.D[4], 76.2 - 6.35, 1e-4);
    EXPECT_NEAR(s.D[5], 101.6 + 25.4, 1e-4);
    EXPECT_NEAR(s.A[5], 50.8 + 12.7, 1e-4);
    EXPECT_NEAR(s.A[4], 25.4, 1e-4);
  }
}

// one absurd value used to make every point nan; it is ignored and kept for the operator
TEST_F(ArmSessionTest, ImplausibleTipOffsetLeavesTheGeometryAlone) {
  setLengthUnit(s, "mm");
  holdBlock(s, blockWith({{17, 4000}}));
  writeFile("SVTIP.DAT", "D5Delta 1e40\nA5Delta=0.5\n");
  ASSERT_TRUE(parseParameterBlock(s));
  EXPECT_EQ(s.D[5], float(4000 / 1000.0 * 25.4));
  EXPECT_NEAR(s.A[5], 12.7, 1e-5);
  ASSERT_TRUE(s.tipOffsets.found);
  ASSERT_EQ(s.tipOffsets.ignored.size(), 1u);
  EXPECT_EQ(s.tipOffsets.ignored[0].line, 1);
}

TEST_F(ArmSessionTest, BlockOfWrongLengthChangesNothing) {
  s.A[0] = 7;
  // The block is cut to 34 bytes. The parse fails and leaves the earlier A[0] of 7 untouched.
  holdBlock(s, blockWith({{6, 5000}}).substr(0, 34));
  EXPECT_FALSE(parseParameterBlock(s));
  EXPECT_EQ(s.A[0], 7);
}

TEST(ArmSession, FormatCheck) {
  struct Case {
    const char* text;
    bool passes;
  } cases[] = {
      {"Format DH0.5", true},  {"Format DH", true},      {"", true},
      {"Format DH0.6", false}, {"Format DH0.5x", false}, {"format DH0.5", false},
  };
  // Only the exact text, the bare "Format DH" or an empty string pass. The check is case-sensitive
  // and rejects trailing characters.
  for (const Case& c : cases) EXPECT_EQ(passesFormatCheck(c.text), c.passes) << c.text;
}

TEST_F(ArmSessionTest, LengthUnitBeforeConnectingChangesOnlyTheUnit) {
  setLengthUnit(s, "mm");
  EXPECT_STREQ(s.lengthUnit, "mm");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s.A[i] + s.D[i] + s.alpha[i] + s.cosTwist[i], 0);
}

TEST_F(ArmSessionTest, LengthUnitRereadsAHeldBlock) {
  // An accepted format text plus a held block make setLengthUnit reparse. Word 1 (alpha[1]) set to
  // 0x4000 gives pi/2, so cos is 0 and sin is 1. A[0] of 2000 gives 2 in or 50.8 mm.
  std::strcpy(s.link.identity205, "Format DH0.5");
  holdBlock(s, blockWith({{1, 0x4000}, {6, 2000}}));
  setLengthUnit(s, "inches");
  EXPECT_FLOAT_EQ(s.A[0], 2.0f);
  EXPECT_NEAR(s.cosTwist[1], 0, 1e-6);
  EXPECT_FLOAT_EQ(s.sinTwist[1], 1);
  setLengthUnit(s, "mm");
  EXPECT_FLOAT_EQ(s.A[0], 50.8f);
}

TEST_F(ArmSessionTest, ExtendedBlockGivesBeta) {
  s.extBlock[0] = 0xC0, s.extBlock[1] = 0x00;
  // With one byte held, beta stays 0. Two bytes 0xC0 0x00 give -pi/2, like 0xC000 in the main
  // block.
  s.extBlockLength = 1;
  parseExtendedBlock(s);
  EXPECT_EQ(s.beta, 0);
  s.extBlockLength = 2;
  parseExtendedBlock(s);
  EXPECT_FLOAT_EQ(s.beta, float(-kPi / 2));
}

// --- against a scripted module on a pseudo-terminal ---

// everything the host sent, with the leading handshake cycles (one or more
// "\xC5ZOLT", depending on how fast the peer answered) reduced to one
std::string hostBytes(PtyPeer& peer) {
  // For example, two handshake cycles followed by "BEGIN…" come back as one cycle followed by
  // "BEGIN…". Text that does not start with a cycle is returned unchanged.
  std::string sent = peer.received();
  const std::string cycle = "\xC5ZOLT";
  size_t at = 0;
  while (sent.compare(at, cycle.size(), cycle) == 0) at += cycle.size();
  return at ? cycle + sent.substr(at) : sent;
}

// the connection tests run on a slowed tick counter: the scripted module answers from a
// thread that a loaded machine may hold back past the real 100 ms echo time-out
class ArmConnectTest : public ArmSessionTest {
 protected:
  void SetUp() override {
    ArmSessionTest::SetUp();
    // The tick source is restored in TearDown before the base class closes the port.
    setTickSource(tenthRateTick);
  }
  void TearDown() override {
    setTickSource(nullptr);
    ArmSessionTest::TearDown();
  }
};

// reads until a packet completes (or anything but packetIncomplete)
HciStatus awaitSample(ArmSession& s) {
  HciStatus st;
  while ((st = readSample(s)) == HciStatus::packetIncomplete) serialWaitReadable(1, 200);
  return st;
}

TEST_F(ArmConnectTest, ConnectsWithTheExactByteSequenceAndSamples) {
  ModuleReplies r;
  // With all joint angles 0, these words put the tip at (25.4, 0, 50.8) mm.
  r.paramBlock = blockWith({{6, 1000}, {17, 2000}});  // A[0] 1 in, D[5] 2 in
  ScriptedModule module(r);
  ASSERT_TRUE(module.peer().ok());
  module.setMotionReply(motionPacket(0x01, {0, 0, 0, 0, 0, 0}));
  module.start();
  setSerialDeviceName(1, module.peer().slavePath());

  setLengthUnit(s, "mm");
  ASSERT_EQ(armConnect(s, 1, 9600), HciStatus::ok);
  requestSample(s);
  ASSERT_EQ(awaitSample(s), HciStatus::ok);

  EXPECT_EQ(hostBytes(module.peer()),
            "\xC5ZOLT"
            "BEGIN\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xC6\xC0\x03");
  EXPECT_STREQ(s.link.identity200, "ARM-6");
  EXPECT_STREQ(s.link.identity205, "Format DH0.5");
  // This is 2π / 16384 radians per count. 0.02197265625 is 360 / 16384 degrees.
  EXPECT_EQ(s.radPerCount[3], float(6.2831853071796 / 16384));
  EXPECT_EQ(s.degPerCount[5], 0.02197265625f);
  EXPECT_EQ(s.beta, 0);
  EXPECT_FLOAT_EQ(s.tip[0], 25.4f);
  EXPECT_FLOAT_EQ(s.tip[1], 0);
  EXPECT_FLOAT_EQ(s.tip[2], 50.8f);
  EXPECT_EQ(s.link.buttons, 1);
}

TEST_F(ArmConnectTest, BetaModuleReadsTheExtendedBlock) {
  ModuleReplies r;
  r.identity204 = "Rev Beta 2";
  r.paramBlock = blockWith({});
  r.extBlock = std::string("\x40\x00\x01\x02", 4);
  ScriptedModule module(r);
  module.start();
  setSerialDeviceName(1, module.peer().slavePath());

  ASSERT_EQ(armConnect(s, 1, 9600), HciStatus::ok);
  EXPECT_EQ(hostBytes(module.peer()),
            "\xC5ZOLT"
            "BEGIN\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xC6\xC0\xD3");
  EXPECT_EQ(s.extBlockLength, 4);
  EXPECT_FLOAT_EQ(s.beta, float(kPi / 2));
}

TEST_F(ArmConnectTest, UnusableParametersGiveFormatUnknownWithoutHandler) {
  struct Case {
    const char* name;
    std::string format, block;
  };
  const Case cases[] = {
      {"format text differs", "Format DH0.6", blockWith({})},
      {"format text too long", "Format DH0.5 ", blockWith({})},
      {"block of 34 bytes", "Format DH0.5", blockWith({{6, 5000}}).substr(0, 34)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    armSetup(s);
    int handled = 0;
    // The handler counts calls and passes the status through. A count of 0 shows armConnect
    // reported failure without calling either handler.
    const HciHandler count = [&](HciLink&, HciStatus st) { return ++handled, st; };
    s.link.onParameterFormatUnknown = s.link.onAnyFailure = count;
    ModuleReplies r;
    r.identity205 = c.format;
    r.paramBlock = c.block;
    ScriptedModule module(r);
    module.start();
    setSerialDeviceName(1, module.peer().slavePath());
    EXPECT_EQ(armConnect(s, 1, 9600), HciStatus::parameterFormatUnknown);
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(s.A[0], 0);  // geometry keeps its set-up values
    // The script is stopped and the port closed so the next case can open port 1 again.
    module.peer().stopScript();
    serialClose(1);
  }
}

TEST_F(ArmConnectTest, OneRequestOutstandingAtATime) {
  ModuleReplies r;
  r.paramBlock = blockWith({});
  ScriptedModule module(r);
  module.start();
  setSerialDeviceName(1, module.peer().slavePath());
  ASSERT_EQ(armConnect(s, 1, 9600), HciStatus::ok);
  // Everything up to here came from connecting. Only the bytes sent afterwards are compared.
  const size_t before = module.peer().received().size();

  requestSample(s);
  requestSample(s);
  requestSample(s);
  ASSERT_TRUE(module.peer().waitForReceived("\xC0\x03", 2000));
  module.peer().send(motionPacket(0, {1, 2, 3, 4, 5, 6}));
  ASSERT_EQ(awaitSample(s), HciStatus::ok);
  requestSample(s);  // the packet came: the next request goes out
  ASSERT_TRUE(module.peer().waitForReceived("\x03\x03", 2000));
  // Exactly two request bytes went out: one for the three calls made while a request was pending,
  // and one after the packet arrived.
  EXPECT_EQ(module.peer().received().substr(before), "\x03\x03");
}

TEST_F(ArmConnectTest, SpecialPacketLeavesTheSampleAsItWas) {
  ModuleReplies r;
  r.paramBlock = blockWith({{6, 1000}, {7, 1000}});
  ScriptedModule module(r);
  module.setMotionReply(motionPacket(0x02, {1000, 2000, 3000, 4000, 5000, 6000}));
  module.start();
  setSerialDeviceName(1, module.peer().slavePath());
  ASSERT_EQ(armConnect(s, 1, 9600), HciStatus::ok);
  requestSample(s);
  ASSERT_EQ(awaitSample(s), HciStatus::ok);
  // The session is copied so the angles and tip from the first packet can be compared after the
  // special reply.
  ArmSession before = s;

  module.setMotionReply("\xC2");  // an acknowledgement instead of a motion packet
  requestSample(s);
  ASSERT_EQ(awaitSample(s), HciStatus::ok);
  // The buttons keep the 2 from the earlier motion packet.
  EXPECT_EQ(s.link.buttons, 2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s.jointAngles[i], before.jointAngles[i]);
  for (int r2 = 0; r2 < 3; ++r2) EXPECT_EQ(s.tip[r2], before.tip[r2]);
  // A nonzero tip keeps the comparison above from passing on zeros alone.
  EXPECT_NE(s.tip[0], 0);
}
}  // namespace
