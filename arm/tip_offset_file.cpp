#include "arm/tip_offset_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "arm/settings_file.h"

namespace {
const char kDelimiters[] = " =";
const char* const kKeys[] = {"D5Delta", "D4Delta", "A5Delta"};

// the next field of s: its start and length (length 0 when none is left)
const char* nextField(const char* s, size_t& length) {
  s += std::strspn(s, kDelimiters);
  length = std::strcspn(s, kDelimiters);
  return s;
}

bool isLineEnd(char c) { return c == '\n' || c == '\r' || c == '\0'; }

std::string withoutLineEnd(const char* s) {
  std::string t(s);
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  return t;
}

// a field glued to its value by a tab, such as "D5Delta<tab>0.5": the key it starts with
const char* keyBeforeTab(const char* field, size_t length) {
  for (const char* key : kKeys) {
    const size_t n = std::strlen(key);
    if (length > n && std::strncmp(field, key, n) == 0 && field[n] == '\t') return key;
  }
  return nullptr;
}
}  // namespace

double* tipOffsetTarget(const char* line, TipOffsets& offsets) {
  size_t keyLength = 0;
  const char* key = nextField(line, keyLength);
  // the line end is part of the last field when it is read with it
  while (keyLength > 0 && isLineEnd(key[keyLength - 1])) --keyLength;
  const auto is = [&](const char* name) {
    return keyLength == std::strlen(name) && std::strncmp(key, name, keyLength) == 0;
  };
  return is(kKeys[0])   ? &offsets.d5Delta
         : is(kKeys[1]) ? &offsets.d4Delta
         : is(kKeys[2]) ? &offsets.a5Delta
                        : nullptr;
}

namespace {
// applies one line to the offsets. "" when the line was taken or names no setting;
// otherwise the reason it was ignored (no value, not a number, not finite, too large),
// and the offsets keep what they were
std::string applyTipOffsetLine(const char* line, TipOffsets& offsets) {
  size_t keyLength = 0, valueLength = 0;
  const char* key = nextField(line, keyLength);
  double* target = tipOffsetTarget(line, offsets);
  if (!target) {
    const char* glued = keyBeforeTab(key, keyLength);
    if (glued)
      return std::string("a tab does not separate ") + glued +
             " from its value (use a blank or '=')";
    // a blank line or a comment is no setting; any other first field is a key mistyped
    // (wrong case, a letter too many), which would otherwise have no effect unseen
    std::size_t shown = keyLength;
    while (shown > 0 && isLineEnd(key[shown - 1])) --shown;
    if (shown == 0 || key[0] == '#') return "";
    return "unknown key \"" + std::string(key, shown) +
           "\" (the keys are D5Delta, D4Delta and A5Delta, in that case)";
  }
  const char* value = nextField(key + keyLength, valueLength);
  if (valueLength == 0 || isLineEnd(*value)) return "no value";
  // the number ends where the digits end (the line end or a comment may follow)
  char* end = nullptr;
  const double v = std::strtod(value, &end);
  if (end == value) return "not a number";
  if (!std::isfinite(v)) return "not a finite number";
  if (std::fabs(v) > kMaxTipOffsetInches) {
    char why[128];
    std::snprintf(why, sizeof why,
                  "%g inches is more than a stylus can be off by (%g inches at most)", v,
                  kMaxTipOffsetInches);
    return why;
  }
  *target = v;
  return "";
}
}  // namespace

TipOffsetReading readTipOffsetFile(const char* path) {
  TipOffsetReading reading;
  std::string text;
  if (!readSettingsFile(path, kMaxTipOffsetFileBytes, text, reading.refused)) return reading;
  reading.found = true;
  // a 200-byte buffer: a longer line is taken as several lines of at most 199 characters
  // (a nul ends a piece, as it would a C string)
  char piece[200];
  int line = 1;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t n = 0;
    while (n < sizeof piece - 1 && at < text.size()) {
      piece[n++] = text[at++];
      if (piece[n - 1] == '\n') break;
    }
    piece[n] = '\0';
    std::string why = applyTipOffsetLine(piece, reading.offsets);
    if (!why.empty()) reading.ignored.push_back({line, withoutLineEnd(piece), std::move(why)});
    if (std::memchr(piece, '\n', n)) ++line;
  }
  return reading;
}
