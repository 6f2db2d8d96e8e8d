#include "arm/tip_offset_file.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
const char kDelimiters[] = " =";

// the next field of s: its start and length (length 0 when none is left)
const char* nextField(const char* s, size_t& length) {
  s += std::strspn(s, kDelimiters);
  length = std::strcspn(s, kDelimiters);
  return s;
}
}  // namespace

void applyTipOffsetLine(const char* line, TipOffsets& offsets) {
  size_t keyLength = 0, valueLength = 0;
  const char* key = nextField(line, keyLength);
  const char* value = nextField(key + keyLength, valueLength);
  if (keyLength == 0 || valueLength == 0) return;
  const auto is = [&](const char* name) {
    return keyLength == std::strlen(name) && std::strncmp(key, name, keyLength) == 0;
  };
  double* target = is("D5Delta")   ? &offsets.d5Delta
                   : is("D4Delta") ? &offsets.d4Delta
                   : is("A5Delta") ? &offsets.a5Delta
                                   : nullptr;
  if (!target) return;
  // the number ends where the digits end (the line end or a comment may follow);
  // a value that is no finite number leaves the offset as it was
  char* end = nullptr;
  const double v = std::strtod(value, &end);
  if (end != value && std::isfinite(v)) *target = v;
}

bool readTipOffsetFile(const char* path, TipOffsets& offsets) {
  FILE* f = std::fopen(path, "r");
  if (!f) return false;
  // a 200-byte buffer: a longer line is taken as several lines of at most 199 characters
  char line[200];
  while (std::fgets(line, sizeof line, f)) applyTipOffsetLine(line, offsets);
  std::fclose(f);
  return true;
}
