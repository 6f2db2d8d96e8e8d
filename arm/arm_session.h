#pragma once
// the arm session: the application's whole view of the digitizer arm.
#include <functional>

#include "arm/arm_correction_file.h"
#include "arm/hci_link.h"
#include "arm/tip_offset_file.h"

struct ArmSession {
  float tip[3] = {};
  float tipTransform[4][4] = {};
  float jointOrigins[6][3] = {};
  float jointAngles[6] = {};
  float jointAnglesDeg[6] = {};
  const char* lengthUnit = "inches";
  const char* angleUnit = "degrees";
  const char* orientationFormat = "xyz fixed";
  float D[6] = {};
  float A[6] = {};
  float alpha[6] = {};
  float beta = 0;
  float radPerCount[6] = {};
  float degPerCount[6] = {};
  float linkMatrix[6][4][4] = {};
  float cosJoint[6] = {};
  float sinJoint[6] = {};
  float cosTwist[6] = {};
  float sinTwist[6] = {};
  bool requestTimer = false;
  int requestAnalogCount = 0;
  std::function<void(ArmSession&)> afterSample;
  HciLink link;
  unsigned char paramBlock[40] = {};
  int paramBlockLength = 0;
  unsigned char extBlock[12] = {};
  int extBlockLength = 0;
  // SVTIP.DAT as the last parse of the parameter block read it: what it applied and
  // the lines it ignored, for the operator to see
  TipOffsetReading tipOffsets;
  // SVARM.DAT likewise: the kinematic corrections applied (or why the file was ignored).
  // the joint zeros are added to every joint angle; betaApplied is the part of beta
  // that came from the file, so a new parse replaces it instead of adding to it
  ArmCorrectionReading armCorrections;
  float jointZero[6] = {};
  float betaApplied = 0;
};

// link set-up (port 1 at 9600) and every setting at its default; no i/o
void armSetup(ArmSession& s);
// the console handlers in their six slots; the other four slots stay empty
void installConsoleHandlers(ArmSession& s);
// "inches" gives inches, any other name millimetres; re-reads a block already held.
// the name is kept by pointer: pass a literal
void setLengthUnit(ArmSession& s, const char* unit);
// attempts until a status other than retryOperation, then the configuration read
HciStatus armConnect(ArmSession& s, int port, int rate);
// the connection the digitiser and the companion make: every setting at its default, the
// console prompts, millimetres, then armConnect. the port and rate in use (a prompt may
// have changed them) are in s.link
HciStatus armConnectInMillimetres(ArmSession& s, int port, int rate);
// identity texts, configuration packet, parameter block (and the extended block for
// "Beta" modules); parameterFormatUnknown without any handler when the block is unusable
HciStatus readArmConfiguration(ArmSession& s);
// the geometry from the blocks and maxCount already held (as readArmConfiguration ends),
// with SVTIP.DAT and SVARM.DAT from the working directory; parameterFormatUnknown when
// the block is unusable. a recorded session is replayed through it
HciStatus applyArmConfiguration(ArmSession& s);
// identity205 is "Format DH0.5" or a leading part of it (the empty text included)
bool passesFormatCheck(const char* formatText);
// alpha, A and D from a 36-byte block, then the tip offsets of SVTIP.DAT and the
// kinematic corrections of SVARM.DAT in the working directory; false (nothing changed)
// for another length
bool parseParameterBlock(ArmSession& s);
// beta from the extended block when it holds at least two bytes
void parseExtendedBlock(ArmSession& s);
// asks for one motion packet, unless one is still on its way
void requestSample(ArmSession& s);
// takes whatever has arrived without waiting; on ok the angles and tip are fresh, on any
// other status they keep the last good sample
HciStatus readSample(ArmSession& s);
void armDisconnect(ArmSession& s);
