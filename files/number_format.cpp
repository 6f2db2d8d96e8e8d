#include "files/number_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

char* formatFixed6(char* out, double v) {
  // printf spells the special values in lower case with a sign for negative nan;
  // to_chars does the same, but that is not its contract, so spell them here
  if (!std::isfinite(v)) {
    const char* text =
        std::isnan(v) ? (std::signbit(v) ? "-nan" : "nan") : (v < 0 ? "-inf" : "inf");
    const std::size_t n = std::strlen(text);
    std::memcpy(out, text, n);
    return out + n;
  }
  return std::to_chars(out, out + kMaxFormattedNumber, v, std::chars_format::fixed, 6).ptr;
}

char* formatInteger(char* out, long v) { return std::to_chars(out, out + 24, v).ptr; }
