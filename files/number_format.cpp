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
  // the common case, a few millimetres to a few metres, without the general algorithm:
  // a·10⁶ is below 2^53 and off by at most half a unit in its last place, so unless it lies
  // within that of a tie, rounding it gives what rounding the exact value gives
  const double a = std::fabs(v);
  if (a < 1e9) {
    const double scaled = a * 1e6;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;  // exact: both are below 2^53
    if (std::fabs(fraction - 0.5) > scaled * 0x1p-51) {
      const auto n = static_cast<unsigned long long>(whole) + (fraction > 0.5 ? 1 : 0);
      if (std::signbit(v)) *out++ = '-';
      out = std::to_chars(out, out + 24, n / 1000000).ptr;
      *out++ = '.';
      unsigned long long decimals = n % 1000000;
      for (int i = 6; i-- > 0; decimals /= 10) out[i] = char('0' + decimals % 10);
      return out + 6;
    }
  }
  return std::to_chars(out, out + kMaxFormattedNumber, v, std::chars_format::fixed, 6).ptr;
}

char* formatInteger(char* out, long v) { return std::to_chars(out, out + 24, v).ptr; }
