#pragma once
// the arm session: the application's whole view of the digitizer arm.
#include <functional>

#include "arm/hci_link.h"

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
};
