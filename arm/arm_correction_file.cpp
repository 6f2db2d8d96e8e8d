/*
 * Reads a correction file line by line into ArmCorrections and stops at the first bad line, so a
 * file is taken whole or not at all. It also writes every key back as text. target maps a key to
 * its field, applyLine checks one line and stores its value, and readArmCorrectionFile numbers the
 * lines for the reason.
 */
#include "arm/arm_correction_file.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "arm/settings_file.h"

namespace {
// the field a key names, and whether it is an angle
double* target(const std::string& key, ArmCorrections& c, bool& angle) {
  struct Family {
    const char* name;
    double* values;
    bool angle;
  } families[] = {{"A", c.length, false},
                  {"D", c.offset, false},
                  {"Alpha", c.twist, true},
                  {"Zero", c.zero, true}};
  // Keys are case-sensitive and carry one digit from 1 to 6 after the family name: "A3" is
  // length[2], while "A7" and "A10" are unknown.
  if (key == "Beta") return angle = true, &c.beta;
  for (const Family& f : families) {
    const std::size_t n = std::strlen(f.name);
    if (key.size() == n + 1 && key.compare(0, n, f.name) == 0 && key[n] >= '1' && key[n] <= '6')
      return angle = f.angle, &f.values[key[n] - '1'];
  }
  return nullptr;
}

// "" when the line was taken or is blank or a comment, else why not
std::string applyLine(std::string line, ArmCorrections& c) {
  // '=', tabs and carriage returns become blanks, so "A1=0.5" and "A1 0.5" read alike.
  for (char& ch : line)
    if (ch == '=' || ch == '\t' || ch == '\r') ch = ' ';
  std::istringstream in(line);
  std::string key, value, extra;
  if (!(in >> key) || key[0] == '#') return "";
  bool angle = false;
  double* field = target(key, c, angle);
  if (!field) return "unknown key \"" + key + "\"";
  if (!(in >> value)) return key + " has no value";
  char* end = nullptr;
  const double v = std::strtod(value.c_str(), &end);
  if (*end != '\0' || !std::isfinite(v)) return key + ": \"" + value + "\" is not a number";
  // A trailing token that starts with '#' is a comment.
  if (in >> extra && extra[0] != '#') return key + ": more than one value";
  // The limits are inclusive: "A1 5" is taken and "A1 5.1" is refused.
  const double limit = angle ? kMaxAngleCorrectionDegrees : kMaxLengthCorrectionMm;
  if (std::fabs(v) > limit) {
    char why[160];
    std::snprintf(why, sizeof why, "%s %g is more than an arm is off by (%g %s at most)",
                  key.c_str(), v, limit, angle ? "degrees" : "mm");
    return why;
  }
  *field = v;
  return "";
}
}  // namespace

ArmCorrectionReading readArmCorrectionFile(const char* path) {
  ArmCorrectionReading r;
  std::string text;
  if (!readSettingsFile(path, kMaxArmCorrectionFileBytes, text, r.refused)) return r;
  std::istringstream lines(text);
  std::string line;
  ArmCorrections c;
  // A later line for the same key overwrites the earlier one. Corrections are handed out only
  // after every line has been taken.
  for (int n = 1; std::getline(lines, line); ++n) {
    const std::string why = applyLine(line, c);
    if (!why.empty()) {
      r.refused = "line " + std::to_string(n) + ": " + why;
      return r;
    }
  }
  r.found = true;
  r.corrections = c;
  return r;
}

std::string armCorrectionText(const ArmCorrections& c, const std::string& comment) {
  std::string out =
      "# " + comment + "\n# lengths in mm, angles in degrees, added to the module's geometry\n";
  char line[64];
  const struct {
    const char* name;
    const double* values;
  } families[] = {{"A", c.length}, {"D", c.offset}, {"Alpha", c.twist}, {"Zero", c.zero}};
  for (const auto& f : families)
    for (int i = 0; i < 6; ++i) {
      // Six decimal places, in the same family order as target.
      std::snprintf(line, sizeof line, "%s%d=%.6f\n", f.name, i + 1, f.values[i]);
      out += line;
    }
  std::snprintf(line, sizeof line, "Beta=%.6f\n", c.beta);
  return out + line;
}
