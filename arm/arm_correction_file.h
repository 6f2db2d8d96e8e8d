#pragma once
// the arm's kinematic corrections, found by `stelvane calibrate-arm` and read by the
// digitiser and the companion whenever they read the module's geometry, as they read the
// stylus corrections. one "key value" per line ('=' or blanks between), lengths in mm and
// angles in degrees, each added to what the module reports:
//   A1..A6 link lengths, D1..D6 link offsets, Alpha1..Alpha6 link twists,
//   Zero1..Zero6 joint zeros (added to each joint's angle), Beta the third link's extra
//   rotation (the twist between the nearly parallel second and third joints).
// a calibration is one whole: a file with any line that is not a valid setting is ignored
// whole, with the reason, never taken in part.
#include <string>

constexpr const char* kArmCorrectionFileName = "SVARM.DAT";
// no arm whose links are off by more than these is worth correcting; larger values are a
// typing slip, a damaged file or a fit gone wrong
constexpr double kMaxLengthCorrectionMm = 5.0;
constexpr double kMaxAngleCorrectionDegrees = 2.0;
constexpr long kMaxArmCorrectionFileBytes = 64 * 1024;

struct ArmCorrections {
  double length[6] = {};  // mm, added to A
  double offset[6] = {};  // mm, added to D
  double twist[6] = {};   // degrees, added to alpha
  double zero[6] = {};    // degrees, added to each joint angle
  double beta = 0;        // degrees
};

struct ArmCorrectionReading {
  bool found = false;   // a file was read and taken
  std::string refused;  // why a file of that name was ignored, else ""
  ArmCorrections corrections;
};

ArmCorrectionReading readArmCorrectionFile(const char* path);
// the file's text for these corrections: a comment line, then every key
std::string armCorrectionText(const ArmCorrections& c, const std::string& comment);
