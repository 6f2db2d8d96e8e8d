#pragma once
// a recorded measuring session of the arm: what the module reported of its geometry and
// the raw encoder counts of every sample taken, grouped by place (a cone socket, a
// sphere), with the known lengths between places. a test can be run again from it later,
// with the corrections in force then. the text format is in docs/FILE-FORMATS.md.
#include <array>
#include <string>
#include <vector>

#include "arm/arm_session.h"

using EncoderCounts = std::array<int, 6>;

enum class PlaceKind { cone, sphere };

struct RecordedPlace {
  PlaceKind kind = PlaceKind::cone;
  double diameter = 0;  // sphere: its calibrated diameter, mm
  std::vector<EncoderCounts> samples;
};

// the distance between two cone places (indices from 0) is known: a gauge or a ball bar
struct KnownLength {
  int from = 0, to = 0;
  double mm = 0;
};

struct ArmRecord {
  std::string parameterBlock;  // the 36 bytes as the module sent them
  std::string extendedBlock;   // "" when the module sent none
  bool betaModule = false;     // the firmware text named "Beta"
  int maxCount[6] = {};
  std::vector<RecordedPlace> places;
  std::vector<KnownLength> lengths;
};

// limits of a file that is read: no session holds more
constexpr long kMaxRecordBytes = 32L * 1024 * 1024;
constexpr int kMaxRecordPlaces = 1000;

// what the module reported, from a session connected to it
ArmRecord recordOf(const ArmSession& session);
std::string recordText(const ArmRecord& record);
// false with the line and the reason in `error`; nothing half-read is returned
bool parseRecord(const std::string& text, ArmRecord& record, std::string& error);
bool readRecordFile(const std::string& path, ArmRecord& record, std::string& error);

// a session with the recorded geometry and SVTIP.DAT / SVARM.DAT of the working directory
// applied, in millimetres, as the digitiser would have it; false when the block is unusable
bool replaySession(const ArmRecord& record, ArmSession& session);
// the tip (mm, arm axes) the session computes from one sample's counts
std::array<double, 3> tipOfCounts(ArmSession& session, const EncoderCounts& counts);
