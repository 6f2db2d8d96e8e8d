#pragma once
// the point-file reader's number rules: a line is read like atof or atoi would read it
// (leading white space skipped, parsing stops at the first character that cannot continue
// the number, no number gives 0). the text need not be terminated.
#include <cstdint>
#include <string_view>

// like atof on the text; at most 499 characters (one line of the reader)
double parseReal(std::string_view text);

// the files' own layout only: [-]digits[.digits] and nothing else, at most 18 digits below
// 2^53 in all. true with the value strtod gives; false for anything else (which parseReal
// then reads), so a loader can take the usual line without the general rules
// inline: a point file is millions of these, and the call would cost a third of the parse
inline bool parsePlainReal(std::string_view text, double& value) {
  // with all digits as an integer m below 2^53 and k decimals, m / 10^k is one correctly
  // rounded division of two exact doubles, so it equals the correctly rounded value
  // strtod gives
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                       1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
  const char *p = text.data(), *end = p + text.size();
  const bool negative = p < end && *p == '-';
  p += negative;
  std::uint64_t m = 0;
  const char* q = p;
  while (q < end && unsigned(*q - '0') < 10) m = m * 10 + unsigned(*q++ - '0');
  if (q == p) return false;
  int digits = int(q - p), decimals = 0;
  if (q < end && *q == '.') {
    const char* first = ++q;
    while (q < end && unsigned(*q - '0') < 10) m = m * 10 + unsigned(*q++ - '0');
    decimals = int(q - first);
    digits += decimals;
  }
  if (q != end || digits > 18 || m > (std::uint64_t(1) << 53)) return false;
  const double magnitude = double(m) / kPowers[decimals];
  value = negative ? -magnitude : magnitude;
  return true;
}

// like atoi on the text: the value of strtol, cut to int as the C library does
int parseCount(std::string_view text);

// whether a line holds a number where one belongs: after white space and a sign, a digit
// (for a real also a point and a digit, or "inf" / "nan", which are then not finite).
// a line without one would read as 0, which no point file writes.
bool startsWithReal(std::string_view text);
bool startsWithCount(std::string_view text);
