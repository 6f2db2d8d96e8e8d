// the virtual arm's own parts without a line: kinematics, module replies, control
// language and the point-file reader of the trace command.
#include <gtest/gtest.h>

#include <random>

#include "arm/packets.h"
#include "tests/support/byte_string.h"
#include "tools/virtual_arm/control_command.h"
#include "tools/virtual_arm/inverse_kinematics.h"
#include "tools/virtual_arm/module_protocol.h"
#include "tools/virtual_arm/point_file.h"
#include "tools/virtual_arm/stylus_pose.h"

namespace {
// The turn is 2π; angleToCount below checks the count wrap against it, so pi must be exact enough
// that 2π − 1e-6 still rounds to a full turn.
constexpr double kPi = 3.14159265358979323846;

// everything the module answers to a stream of host bytes
std::string answers(ModuleProtocol& m, const std::string& host, const MotionState& state = {}) {
  // Each host byte goes in alone and whatever bytes its reply holds are appended, so the result is
  // every reply concatenated in the order the host bytes arrived.
  std::string out;
  for (char c : host) {
    ModuleReply r;
    // The cast keeps bytes above 0x7F, such as 0xC5, as values 128 to 255 instead of negative
    // chars.
    m.accept((unsigned char)c, state, r);
    out += r.bytes;
  }
  return out;
}

// These are the same bytes AnswersEveryCommandOfTheSession sends in two pieces; the later tests
// send them first because without them a motion request gets no packet.
const std::string kSession = "\xC5ZOLTBEGIN";
}  // namespace

TEST(VirtualArmKinematics, ReachesRandomReachablePointsAndRefusesDistantOnes) {
  // Both geometries, with and without the beta flag, go through the same reach and refusal checks.
  for (bool beta : {false, true}) {
    const ArmGeometry g = defaultArmGeometry(beta);
    // A fixed seed gives the same 300 poses on every run, so a failing n can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> angle(-kPi, kPi);
    const double rest[6] = {0, -0.8, 1.6, 0, 0.8, 0.3};
    for (int n = 0; n < 300; ++n) {
      double q[6];
      // Every target is the forward tip of random joint angles, so it is reachable by
      // construction; the solver need not find those angles, only some that put the tip within
      // kTipTolerance.
      for (double& a : q) a = angle(rng);
      const Point3 target = forwardTip(g, q);
      double solved[6];
      ASSERT_TRUE(solveTipPosition(g, target, rest, solved))
          << n << ": " << target.x << " " << target.y << " " << target.z;
      EXPECT_LE(length(forwardTip(g, solved) - target), kTipTolerance);
      EXPECT_EQ(solved[5], 0.3);  // the stylus roll cannot move the tip and stays put
    }
    // beyond the reach of the stretched arm, in every direction; nothing is written
    for (Point3 far : {Point3{700, 0, 130}, Point3{0, -650, 300}, Point3{-400, 400, 500},
                       Point3{0, 0, 800}, Point3{0, 0, -600}}) {
      // The 9s are a sentinel: if the solver wrote anything before refusing, out[0] would no
      // longer be 9.
      double out[6] = {9, 9, 9, 9, 9, 9};
      EXPECT_FALSE(solveTipPosition(g, far, rest, out)) << far.x << " " << far.y << " " << far.z;
      EXPECT_EQ(out[0], 9);
    }
  }
}

// a miscalibrated stylus: the block reports the arm as built, the tip is where the true
// stylus puts it, and a stylus pose holds the true tip and the stylus direction
TEST(VirtualArmKinematics, StylusOffsetsMoveOnlyTheTrueTip) {
  ArmGeometry g = defaultArmGeometry(false);
  const std::string block = parameterBlock(g);
  // The block must not change with the stylus offsets, because it is built from the geometry as
  // reported, not from the true stylus.
  g.stylusD5 = 2, g.stylusD4 = -1.5, g.stylusA5 = 0.75;
  EXPECT_EQ(parameterBlock(g), block);
  const double q[6] = {0.1, -0.5, 0.3, 0.2, -2.8, 0.4};
  const Point3 axis = stylusAxis(g, q);
  EXPECT_NEAR(length(axis), 1, 1e-9);
  // the tip moves along the stylus with d5, and with d4 and a5 across it
  const ArmGeometry built = reportedGeometry(g);
  // The difference between the true and the built tip at one pose is the stylus offset in world
  // axes: its part along the unit axis is d5 = 2, and its length is sqrt(4 + 2.25 + 0.5625) ≈
  // 2.61.
  const Point3 off = forwardTip(g, q) - forwardTip(built, q);
  EXPECT_NEAR(dot(off, axis), 2, 1e-9);
  EXPECT_NEAR(length(off), std::sqrt(4 + 1.5 * 1.5 + 0.75 * 0.75), 1e-9);

  const Point3 pivot{300, 0, 100};
  double start[6];
  // The start pose puts the tip on the pivot; the tilted poses are then solved from it.
  ASSERT_TRUE(solveTipPosition(g, pivot, q, start));
  const Point3 rest = stylusAxis(g, start);
  for (double tilt : {0.0, 0.2, 0.5}) {
    // e is perpendicular to both the rest axis and z, so want is the rest axis tilted by tilt
    // radians towards e and stays of unit length; tilt 0 asks for the rest direction itself.
    const Point3 e = cross(rest, Point3{0, 0, 1});
    const Point3 want = rest * std::cos(tilt) + e * (std::sin(tilt) / length(e));
    double pose[6];
    ASSERT_TRUE(solveStylusPose(g, pivot, want, start, pose)) << tilt;
    EXPECT_LE(length(forwardTip(g, pose) - pivot), 0.01);
    EXPECT_LE(length(stylusAxis(g, pose) - want), 2e-4);
  }
  double untouched[6] = {9, 9, 9, 9, 9, 9};
  // A pivot 900 above the base is beyond the reach, and the pose solver must leave its output
  // alone as the tip solver does.
  EXPECT_FALSE(solveStylusPose(g, {0, 0, 900}, rest, start, untouched));
  EXPECT_EQ(untouched[0], 9);
}

TEST(VirtualArmKinematics, EncoderCountsWrapOnceAroundTheTurn) {
  // A half turn is 8192 counts, so a turn is 16384; −π/2 wraps to 16384 − 4096 = 12288, and 3π
  // wraps to the half turn.
  EXPECT_EQ(angleToCount(0), 0);
  EXPECT_EQ(angleToCount(kPi), 8192);
  EXPECT_EQ(angleToCount(-kPi / 2), 12288);
  EXPECT_EQ(angleToCount(2 * kPi - 1e-6), 0);  // rounds to a full turn, which is count 0
  EXPECT_EQ(angleToCount(3 * kPi), 8192);
}

TEST(VirtualArmModule, AnswersEveryCommandOfTheSession) {
  ModuleProtocol m(defaultArmGeometry(false), ModuleIdentity{false});
  // Only ZOLT comes back; the leading byte is not echoed.
  EXPECT_EQ(answers(m, "\xC5ZOLT"), "ZOLT");
  // The reply ends with a NUL, so the expected string is built with an explicit length: 18
  // characters of text plus the NUL is 19.
  EXPECT_EQ(answers(m, "BEGIN"), std::string("virtual module 1.2\0", 19));
  // Echo byte, 12 characters of text and the NUL make 14.
  EXPECT_EQ(answers(m, "\xCD"), std::string("\xCD"
                                            "Format DH0.5\0",
                                            14));
  const std::string firmware = answers(m, "\xCC");
  EXPECT_EQ(firmware.find("Beta"), std::string::npos);
  for (int c = 0xC8; c <= 0xCE; ++c) {  // echo, text, NUL, within the host's 32-byte slots
    const std::string r = answers(m, std::string(1, char(c)));
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ((unsigned char)r[0], c);
    EXPECT_EQ(r.back(), '\0');
    EXPECT_LE(r.size(), 1u + 32u);
    // The only NUL is the last byte, so the text itself holds none.
    EXPECT_EQ(r.find('\0'), r.size() - 1);
  }
  const std::string block = answers(m, "\xC0");
  // 38 bytes are the echo byte, the length byte 36 and 36 data bytes.
  ASSERT_EQ(block.size(), 38u);
  EXPECT_EQ(block.substr(0, 2), bytes({0xC0, 36}));
  EXPECT_EQ(block.substr(4, 2), bytes({0xC0, 0x00}));  // twist of link 2: -16384, high byte first
  // Offset 2 + 2 * 8 is the ninth two-byte value after the echo and length bytes.
  EXPECT_EQ(block.substr(2 + 2 * 8, 2), bytes({0x27, 0x10}));  // link length 3: 10000
  EXPECT_EQ(answers(m, "\xD3"), bytes({0xD3, 4, 0, 0, 0, 0}));
  const std::string config = answers(m, "\xC6");
  // The configuration reply is as long as packetDataLength says for 0xC6, so the module and that
  // length table agree.
  ASSERT_EQ(int(config.size()), 1 + packetDataLength(0xC6));
  for (int j = 0; j < 6; ++j) EXPECT_EQ(config.substr(13 + 2 * j, 2), bytes({0x3F, 0xFF}));
  EXPECT_EQ(answers(m, "\xC5\x03"), "");  // the session has ended
}

TEST(VirtualArmModule, BetaShowsInTheFirmwareTextAndTheExtendedBlock) {
  // The beta identity shows in two places: Beta in the firmware text and a non-zero third data
  // byte in the 0xD3 reply.
  ModuleProtocol m(defaultArmGeometry(true), ModuleIdentity{true});
  answers(m, kSession);
  EXPECT_NE(answers(m, "\xCC").find("Beta"), std::string::npos);
  EXPECT_EQ(answers(m, "\xD3"), bytes({0xD3, 4, 0, 182, 0, 0}));
}

TEST(VirtualArmModule, MotionPacketsFollowTheRequestBits) {
  MotionState s;
  s.buttons = 0x41;
  s.timer = 0x3ABC;
  for (int k = 0; k < 8; ++k) s.analog[k] = 0x81 + k;
  // The encoders start at 16383 and fall by 1000 each: 16383, 15383, 14383 and so on.
  for (int k = 0; k < 7; ++k) s.encoder[k] = 16383 - 1000 * k;
  ModuleProtocol m(defaultArmGeometry(false), ModuleIdentity{false});
  EXPECT_EQ(answers(m, "\x03", s), "");  // no session, no packet
  answers(m, kSession);
  // Each request below 0x30 gets a packet whose header is 0x80 with the request's bits kept except
  // 0x10; request 0x25 gives 0xA5, and 0x13 gives 0x83.
  for (int request = 0; request < 0x30; ++request) {
    const std::string p = answers(m, std::string(1, char(request)), s);
    ASSERT_FALSE(p.empty()) << request;
    const int header = (unsigned char)p[0];
    EXPECT_EQ(header, 0x80 | (request & 0x2F));
    EXPECT_EQ(int(p.size()), 1 + packetDataLength(header)) << request;
    EXPECT_EQ(p[1], 0x41);
    // Only the header has its top bit set; every data byte stays below 0x80.
    for (size_t i = 1; i < p.size(); ++i) EXPECT_LT((unsigned char)p[i], 0x80u);
  }
  // timer, two analogue channels with their low bits, five encoders
  const std::string p = answers(m, "\x25", s);
  // The timer 0x3ABC = 15036 splits into 7-bit bytes: 15036 >> 7 = 117 = 0x75, and the low seven
  // bits are 60 = 0x3C.
  EXPECT_EQ(p.substr(0, 4), bytes({0xA5, 0x41, 0x75, 0x3C}));
  // The first two bytes are the channels shifted right once: 0x81 >> 1 = 0x40 and 0x82 >> 1 =
  // 0x41.
  EXPECT_EQ(p.substr(4, 3), bytes({0x40, 0x41, 0x40}));  // 0x81, 0x82: low bit of channel 1
  EXPECT_EQ(p.substr(7, 2), bytes({0x7F, 0x7F}));        // 16383
  EXPECT_EQ(p.substr(9, 2), bytes({0x78, 0x17}));        // 15383 = 120 * 128 + 23
}

TEST(VirtualArmModule, RepliesToEveryTruncatedConversationAreAPrefixOfTheWhole) {
  // The conversation runs through every identification command, the block, 0xD3, two motion
  // requests and a closing 0xC5.
  const std::string host = kSession + "\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xC6\xC0\xD3\x03\x00\x2F\xC5";
  MotionState s;
  s.encoder[0] = 1234;
  ModuleProtocol whole(defaultArmGeometry(false), ModuleIdentity{false});
  const std::string all = answers(whole, host, s);
  // Each cut starts a fresh module, and n runs from 0 to the whole length, so the empty and the
  // complete conversation are both checked.
  for (size_t n = 0; n <= host.size(); ++n) {
    ModuleProtocol m(defaultArmGeometry(false), ModuleIdentity{false});
    const std::string part = answers(m, host.substr(0, n), s);
    // The replies to a cut conversation must be the start of the full run's replies; a module that
    // answered a partial command differently would fail here.
    EXPECT_EQ(all.compare(0, part.size(), part), 0) << n;
  }
}

TEST(VirtualArmModule, FaultsChangeOnlyTheNextAnswerOfTheirKind) {
  ModuleProtocol m(defaultArmGeometry(false), ModuleIdentity{false});
  answers(m, kSession);
  m.wrongNextEcho();
  // The faulty echo is 0xCC in place of 0xCD, and the very next 0xCD reply is correct again.
  EXPECT_EQ(answers(m, "\xCD").substr(0, 1), "\xCC");
  EXPECT_EQ(answers(m, "\xCD").substr(0, 1), "\xCD");
  m.corruptNextMotionPacket();
  const std::string bad = answers(m, "\x03");
  // The corrupted packet is 0xC4 0x00, and the motion request after it gets the normal 0x83
  // header.
  EXPECT_EQ(bad, bytes({0xC4, 0x00}));
  EXPECT_EQ(int(bad.size()), 1 + packetDataLength(0xC4));  // one complete rejected packet
  EXPECT_EQ(answers(m, "\x03").substr(0, 1), "\x83");
}

TEST(VirtualArmControl, ParsesCommandsAndRefusesMalformedLines) {
  ControlCommand c;
  std::string error;
  // Leading and trailing blanks are ignored, and numbers may use exponents: 3e2 reads as 300.
  ASSERT_EQ(parseControlLine("  move 10 -2.5 3e2 ", c, error), ParseOutcome::command);
  EXPECT_EQ(c.kind, CommandKind::move);
  EXPECT_EQ(c.values[2], 300);
  ASSERT_EQ(parseControlLine("trace a.raw 2 1", c, error), ParseOutcome::command);
  EXPECT_EQ(c.path, "a.raw");
  EXPECT_EQ(c.head, 2);
  EXPECT_EQ(c.layer, 1);
  ASSERT_EQ(parseControlLine("fault silence 300", c, error), ParseOutcome::command);
  EXPECT_EQ(c.fault, FaultKind::silence);
  EXPECT_EQ(c.count, 300);
  ASSERT_EQ(parseControlLine("fault noise 2 5000", c, error), ParseOutcome::command);
  EXPECT_EQ(c.fault, FaultKind::noise);
  EXPECT_EQ(c.percent, 2);
  EXPECT_EQ(c.count, 5000);
  ASSERT_EQ(parseControlLine("hold 2 30", c, error), ParseOutcome::command);
  EXPECT_EQ(c.kind, CommandKind::hold);
  EXPECT_EQ(c.button, 2);
  EXPECT_EQ(c.count, 30);
  ASSERT_EQ(parseControlLine("pivot 300 0 100 25", c, error), ParseOutcome::command);
  EXPECT_EQ(c.kind, CommandKind::pivot);
  EXPECT_EQ(c.values[3], 25);
  EXPECT_EQ(c.count, 60);  // poses by default
  EXPECT_EQ(c.values[4], 0);
  // Two optional fields after the angle give the count and values[4]; without them they are 60 and
  // 0.
  ASSERT_EQ(parseControlLine("pivot 300 0 100 25 12 -2.5", c, error), ParseOutcome::command);
  EXPECT_EQ(c.count, 12);
  EXPECT_EQ(c.values[4], -2.5);
  // Blank lines and lines starting with # are empty, not errors.
  EXPECT_EQ(parseControlLine("   ", c, error), ParseOutcome::empty);
  EXPECT_EQ(parseControlLine("# a note", c, error), ParseOutcome::empty);
  // The refusals cover wrong field counts, words and nan for numbers, zero, negative and
  // fractional counts, the percentages 0 and 101, pivot angles 0 and 61, a keyword in capitals and
  // unknown words.
  for (const char* bad : {"move 1 2",
                          "move 1 2 x",
                          "move 1 2 nan",
                          "joints 1 2 3 4 5",
                          "press 3",
                          "click",
                          "click 1 2",
                          "wait 0",
                          "wait -1",
                          "wait 1.5",
                          "trace",
                          "trace f 0",
                          "trace f 1 1 1",
                          "frame f 1",
                          "fault",
                          "fault loud",
                          "fault silence",
                          "fault silence 0",
                          "fault noise 1",
                          "fault noise 0 100",
                          "fault noise 101 100",
                          "fault noise 1 0",
                          "quit now",
                          "where 1",
                          "MOVE 1 2 3",
                          "jump",
                          "hold 1",
                          "hold 3 30",
                          "hold 1 0",
                          "hold 1 2.5",
                          "pivot 1 2 3",
                          "pivot 1 2 3 0",
                          "pivot 1 2 3 61",
                          "pivot 1 2 3 20 1",
                          "pivot 1 2 3 20 10 x",
                          "pivot 1 2 3 20 10 1 1"}) {
    // Clearing first keeps a message from an earlier line from passing the non-empty check.
    error.clear();
    EXPECT_EQ(parseControlLine(bad, c, error), ParseOutcome::error) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(VirtualArmPointFile, ReadsAFileAndRefusesEveryTruncationOfIt) {
  // two heads; the first layer with two fibres (the second empty), then a tilted frame
  const std::string file =
      "10.000000\n20.000000\n-5.000000\nM\n2\nA\n1\n2\n"
      "10.000000\n0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n"
      "10.000000\n2\n1.000000\n2.000000\n3.000000\n1.500000\n2.000000\n3.000000\n0\n"
      "B head\r\n1\r\n1\r\n0.000000\r\n10.000000\r\n0.000000\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"
      "10\r\n1\r\n-4.250000\r\n5\r\n6\r\n";
  TraceMuscle m;
  std::string error;
  // The second head uses CRLF endings, and its name comes back as "B head" without the carriage
  // return.
  ASSERT_TRUE(parsePointFile(file, m, error)) << error;
  EXPECT_EQ(m.name, "M");
  ASSERT_EQ(m.heads.size(), 2u);
  EXPECT_EQ(m.heads[1].name, "B head");
  ASSERT_EQ(m.heads[0].layers[0].fibres.size(), 2u);
  EXPECT_EQ(m.heads[0].layers[0].fibres[0][1], (Point3{1.5, 2, 3}));
  EXPECT_TRUE(m.heads[0].layers[0].fibres[1].empty());
  EXPECT_EQ(m.heads[1].layers[0].reference[0], (Point3{0, 10, 0}));
  EXPECT_EQ(m.heads[1].layers[0].fibres[0][0], (Point3{-4.25, 5, 6}));

  // a cut inside the last number still reads as a number; every other cut is refused
  const size_t lastLine = file.rfind("6\r\n");
  for (size_t n = 0; n < file.size(); ++n) {
    TraceMuscle cut;
    const bool ok = parsePointFile(file.substr(0, n), cut, error);
    EXPECT_EQ(ok, n > lastLine) << n;
    if (!ok) {
      EXPECT_NE(error.find("line"), std::string::npos);
    }
  }
}

TEST(VirtualArmPointFile, RefusesMalformedValues) {
  const std::string head = "0\n0\n0\nM\n";
  // The refused tails are a word for the head count, a negative count, a count of 99999999999, a
  // word for a number, text after a complete file and the overflowing 9e999.
  for (const std::string& tail :
       {std::string("x\n"), std::string("1\nA\n-1\n"), std::string("1\nA\n99999999999\n"),
        std::string("1\nA\n1\n1\n0\n0\n0\n0\n0\n0\n0\n0\nzero\n"), std::string("0\nextra\n"),
        std::string("1\nA\n1\n0\n1\n2\n3\n4\n5\n6\n7\n8\n9e999\n")}) {
    TraceMuscle m;
    std::string error;
    EXPECT_FALSE(parsePointFile(head + tail, m, error)) << tail;
  }
}
