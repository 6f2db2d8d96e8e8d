/*
 * Connects the session and turns what the module reports into geometry. armSetup resets every
 * setting, armConnect repeats the handshake while it asks for a retry and then reads the
 * configuration, and applyArmConfiguration decodes the parameter and extended blocks into D, A,
 * alpha, beta and the angle per encoder count. parseParameterBlock always decodes from the raw
 * block before it adds SVTIP.DAT and SVARM.DAT, so parsing again, as setLengthUnit does, gives the
 * same values. requestSample and readSample work as a pair: one request goes out, then polling
 * until a packet has refreshed the joint angles and the tip.
 */
#include "arm/arm_session.h"

#include <cstring>

#include "arm/console_prompts.h"
#include "arm/kinematics.h"
#include "arm/packets.h"
#include "arm/tip_offset_file.h"
#include "model/units.h"

namespace {
const char kFormatText[] = "Format DH0.5";
constexpr int kParamBlockBytes = 36;

// signed 16-bit word, high byte first
int word16(const unsigned char* p) { return int(static_cast<signed char>(p[0])) * 256 + p[1]; }

bool isBetaModule(const HciLink& l) { return std::strstr(l.identity204, "Beta") != nullptr; }

bool inches(const ArmSession& s) { return std::strcmp(s.lengthUnit, "inches") == 0; }

// SVARM.DAT on top of freshly decoded values; unitPerMm turns its millimetres into the
// session's unit. an ignored file changes nothing
void applyArmCorrections(ArmSession& s, double unitPerMm) {
  // The file is read again on each parse, so edits to it take effect at the next connection or
  // unit change.
  s.armCorrections = readArmCorrectionFile(kArmCorrectionFileName);
  const ArmCorrections& c = s.armCorrections.corrections;
  const double rad = 1 / kDegreesPerRadian;
  for (int i = 0; i < 6; ++i) {
    s.A[i] = float(double(s.A[i]) + c.length[i] * unitPerMm);
    s.D[i] = float(double(s.D[i]) + c.offset[i] * unitPerMm);
    s.alpha[i] = float(double(s.alpha[i]) + c.twist[i] * rad);
    // The joint zeros are replaced rather than added, since they start from no decoded value.
    s.jointZero[i] = float(c.zero[i] * rad);
  }
  const float beta = float(c.beta * rad);
  // beta already holds the last file's part, which is swapped for the new one: with beta 0.5 of
  // which 0.1 came from the file, a file value of 0.2 gives 0.5 - 0.1 + 0.2 = 0.6.
  s.beta = s.beta - s.betaApplied + beta;
  s.betaApplied = beta;
}
}  // namespace

void armSetup(ArmSession& s) {
  linkInit(s.link, 1, 9600);
  s.beta = 0;
  s.lengthUnit = "inches";
  s.angleUnit = "degrees";
  s.orientationFormat = "xyz fixed";
  s.requestTimer = false;
  s.requestAnalogCount = 0;
  s.afterSample = nullptr;
  for (int i = 0; i < 6; ++i)
    s.D[i] = s.A[i] = s.alpha[i] = s.radPerCount[i] = s.degPerCount[i] = 0;
  s.paramBlockLength = 0;
  s.extBlockLength = 0;
  s.tipOffsets = TipOffsetReading();
  s.armCorrections = ArmCorrectionReading();
  s.betaApplied = 0;
  for (float& z : s.jointZero) z = 0;
}

void installConsoleHandlers(ArmSession& s) {
  s.link.onPacketTimeout = timeoutNotice;
  s.link.onPortOutOfRange = portOutOfRangePrompt;
  s.link.onCorruptPacket = corruptPacketPrompt;
  s.link.onModuleNotFound = moduleNotFoundPrompt;
  s.link.onSessionRefused = sessionRefusedPrompt;
  s.link.onPortOpenFailed = portOpenFailedPrompt;
}

void setLengthUnit(ArmSession& s, const char* unit) {
  s.lengthUnit = unit;
  // When the block held is unusable only the name changes, and it takes effect at the next parse.
  if (passesFormatCheck(s.link.identity205) && parseParameterBlock(s)) updateTwistTrig(s);
}

HciStatus armConnect(ArmSession& s, int port, int rate) {
  HciStatus status;
  do {
    linkSetPort(s.link, port, rate);
    resetPacketState(s.link);
    status = hciConnect(s.link);
    // a prompt may have typed a new port or rate; linkSetPort normalises the
    // rate
    port = s.link.port;
    rate = s.link.baud;
  } while (status == HciStatus::retryOperation);
  // The configuration is read only after a successful handshake; any other status is returned as
  // it stands.
  if (status == HciStatus::ok) status = readArmConfiguration(s);
  return status;
}

HciStatus armConnectInMillimetres(ArmSession& s, int port, int rate) {
  armSetup(s);
  installConsoleHandlers(s);
  setLengthUnit(s, "mm");
  return armConnect(s, port, rate);
}

HciStatus readArmConfiguration(ArmSession& s) {
  HciLink& l = s.link;
  HciStatus status = readIdentityStrings(l);
  if (status == HciStatus::ok) status = requestConfiguration(l);
  if (status == HciStatus::ok)
    status = readBlockReply(l, kParameterBlockCommand, s.paramBlock, int(sizeof s.paramBlock),
                            s.paramBlockLength);
  if (status == HciStatus::ok && isBetaModule(l))
    status = readBlockReply(l, kExtendedBlockCommand, s.extBlock, int(sizeof s.extBlock),
                            s.extBlockLength);
  if (status != HciStatus::ok) return status;
  return applyArmConfiguration(s);
}

HciStatus applyArmConfiguration(ArmSession& s) {
  const HciLink& l = s.link;
  if (!passesFormatCheck(l.identity205) || !parseParameterBlock(s))
    return HciStatus::parameterFormatUnknown;
  updateTwistTrig(s);
  if (isBetaModule(l)) parseExtendedBlock(s);
  for (int i = 0; i < 6; ++i) {
    // A full turn spread over maxCount + 1 counts: with maxCount 16383 each count is 2π/16384
    // radians, or 360/16384 degrees.
    s.radPerCount[i] = float(6.2831853071796 / (double(l.maxCount[i]) + 1));
    s.degPerCount[i] = float(360.0 / (double(l.maxCount[i]) + 1));
  }
  return HciStatus::ok;
}

bool passesFormatCheck(const char* formatText) {
  const size_t n = strnlen(formatText, kIdentityLen);
  // Any leading part passes, so "Format DH" is accepted while "Format DH0.6" fails at the
  // sixth-to-last character and a longer text fails on length.
  return n <= std::strlen(kFormatText) && std::strncmp(formatText, kFormatText, n) == 0;
}

bool parseParameterBlock(ArmSession& s) {
  // The block's lengths are thousandths of an inch: a word of 1500 gives 1.5 in inches, or 1.5 ×
  // kMmPerInch otherwise.
  const double scale = inches(s) ? 1.0 : kMmPerInch;
  if (s.paramBlockLength != kParamBlockBytes) return false;
  for (int i = 0; i < 6; ++i) {
    // A word of 16384 gives 16384 / 32768 × π, a twist of π/2.
    s.alpha[i] = float(word16(s.paramBlock + 2 * i) * (1 / 32768.0) * kPi);
    s.A[i] = float(word16(s.paramBlock + 2 * (6 + i)) / 1000.0 * scale);
    s.D[i] = float(word16(s.paramBlock + 2 * (12 + i)) / 1000.0 * scale);
  }
  // applied to freshly decoded values, so parsing again never adds them twice
  // (a line that is not a finite number of plausible size is ignored and kept with its
  // reason: one bad value would otherwise make every point nan)
  s.tipOffsets = readTipOffsetFile(kTipOffsetFileName);
  const TipOffsets& tip = s.tipOffsets.offsets;
  s.D[5] = float(double(s.D[5]) + tip.d5Delta * scale);
  s.D[4] = float(double(s.D[4]) - tip.d4Delta * scale);
  s.A[5] = float(double(s.A[5]) + tip.a5Delta * scale);
  // SVARM.DAT is in millimetres: the factor is 1 in millimetres and 1/kMmPerInch in inches.
  applyArmCorrections(s, scale / kMmPerInch);
  return true;
}

void parseExtendedBlock(ArmSession& s) {
  if (s.extBlockLength >= 2)
    s.beta = float(word16(s.extBlock) * (1 / 32768.0) * kPi + double(s.betaApplied));
}

void requestSample(ArmSession& s) {
  // one request at a time: requests sent faster than the line carries packets
  // would queue up and every sample would arrive later than the one before
  if (s.link.outstandingRequests <= 0)
    requestMotionPacket(s.link, s.requestTimer, s.requestAnalogCount, 6);
  // Set on every request, so a packet read by readSample always has its tip computed.
  s.afterSample = computeTip;
}

HciStatus readSample(ArmSession& s) {
  const HciStatus status = pollPacket(s.link);
  if (status == HciStatus::ok) {
    updateJointAngles(s);
    if (s.afterSample) s.afterSample(s);
  }
  return status;
}

void armDisconnect(ArmSession& s) { hciDisconnect(s.link); }
