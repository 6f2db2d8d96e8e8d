/*
 * Checks the text of a number option for CLI11: numberInRange parses it, and numberRange wraps
 * that in a validator whose message and help text both come from rangeText.
 */
#include "tools/stelvane/number_range.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/stelvane/muscle_file.h"

namespace {
std::string shortNumber(double v) {
  char s[32];
  // %g keeps the bounds short: 0.5 stays "0.5", 1000000 becomes "1e+06"
  std::snprintf(s, sizeof s, "%g", v);
  return s;
}
}  // namespace

std::string rangeText(double low, double high, const std::string& unit) {
  return "from " + shortNumber(low) + " to " + shortNumber(high) + (unit.empty() ? "" : " " + unit);
}

bool numberInRange(const std::string& text, double low, double high, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // end must reach the terminating null, so "12mm" fails; strtod takes "inf" and "nan", which
  // isfinite turns away; both bounds are inclusive
  return !text.empty() && *end == '\0' && std::isfinite(value) && value >= low && value <= high;
}

CLI::Validator numberRange(double low, double high, const std::string& unit) {
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        double v = 0;
        // an empty string tells CLI11 the value passed
        if (numberInRange(text, low, high, v)) return "";
        return "\"" + printableName(text) + "\" is not a number " + rangeText(low, high, unit);
      },
      "", rangeText(low, high, unit));
}
