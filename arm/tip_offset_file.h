#pragma once
// the optional stylus tip-offset file: one "key value" per line, values in inches.
// fields are separated by any run of blanks and '=' (not tabs); keys match exactly.
#include <string>
#include <vector>

constexpr const char* kTipOffsetFileName = "SVTIP.DAT";

// no bent or re-seated stylus is off by more than this; a larger value is a typing slip
// or a damaged file, and taking it would turn every point into nonsense
constexpr double kMaxTipOffsetInches = 3.0;

struct TipOffsets {
  double d5Delta = 0;  // added to D[5]
  double d4Delta = 0;  // subtracted from D[4]
  double a5Delta = 0;  // added to A[5]
};

// a line of the file that was not taken, and why: a setting's line with a fault, or a
// line whose key is unknown (blank lines and lines starting with '#' are no settings)
struct IgnoredTipOffsetLine {
  int line = 0;      // from 1
  std::string text;  // without its line end
  std::string reason;
};

struct TipOffsetReading {
  bool found = false;  // the file exists and was read
  TipOffsets offsets;  // what was applied; 0 for a key no line set
  std::vector<IgnoredTipOffsetLine> ignored;
};

// which setting a line is about: a pointer to its field of `offsets`, or nullptr when
// the line is blank or names no setting
double* tipOffsetTarget(const char* line, TipOffsets& offsets);

// reads the whole file, the later of two valid lines with the same key winning; a
// missing file gives found false and no offsets
TipOffsetReading readTipOffsetFile(const char* path);
