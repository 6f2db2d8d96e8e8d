#pragma once
// the optional stylus tip-offset file: one "key value" per line, values in inches.
// fields are separated by any run of blanks and '=' (not tabs); keys match exactly.

constexpr const char* kTipOffsetFileName = "SVTIP.DAT";

struct TipOffsets {
  double d5Delta = 0;  // added to D[5]
  double d4Delta = 0;  // subtracted from D[4]
  double a5Delta = 0;  // added to A[5]
};

// applies one line to the offsets; lines without a known key and a number change nothing
void applyTipOffsetLine(const char* line, TipOffsets& offsets);

// reads the whole file, the later of two lines with the same key winning;
// false (offsets untouched) when the file cannot be opened
bool readTipOffsetFile(const char* path, TipOffsets& offsets);
