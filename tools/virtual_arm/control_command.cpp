/*
 * Parses one line of the virtual arm's control language into a ControlCommand. The words are split
 * on whitespace and the first is looked up in the verb table; its reader checks the word count and
 * ranges and fills the fields that verb uses. A reader returns an empty text on success or the
 * message to show, and only then is the command copied out, so a failed line leaves out unchanged.
 * Blank and '#' lines are reported as empty rather than as errors.
 */
#include "tools/virtual_arm/control_command.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <utility>
#include <vector>

namespace {
// The whole word must be a number: "3mm" fails on the trailing text, an overflowing "1e999" on
// ERANGE, and "nan" or "inf" on isfinite.
bool number(const std::string& s, double& out) {
  const char* p = s.c_str();
  char* end = nullptr;
  errno = 0;
  out = std::strtod(p, &end);
  return end != p && *end == '\0' && errno != ERANGE && std::isfinite(out);
}

// Base 10 only, with both ends of the range included.
bool whole(const std::string& s, long lo, long hi, long& out) {
  const char* p = s.c_str();
  char* end = nullptr;
  errno = 0;
  out = std::strtol(p, &end, 10);
  return end != p && *end == '\0' && errno != ERANGE && out >= lo && out <= hi;
}

using Words = std::vector<std::string>;

// each verb's reader fills the command from the words after the verb (w[0] is the verb)
// and returns what was expected when they do not fit, or an empty text
std::string readNumbers(const Words& w, int count, ControlCommand& c, const char* what) {
  // Value k comes from word k+1; each caller checks the word count first, so these words are
  // present. The message is the prefix followed by the word that failed.
  for (int k = 0; k < count; ++k)
    if (!number(w[std::size_t(k) + 1], c.values[k])) return what + w[std::size_t(k) + 1];
  return "";
}

std::string readJoints(const Words& w, ControlCommand& c) {
  if (w.size() != 7) return "joints takes six angles in degrees";
  c.kind = CommandKind::joints;
  return readNumbers(w, 6, c, "not an angle: ");
}

std::string readMove(const Words& w, ControlCommand& c) {
  if (w.size() != 4) return "move takes x y z in millimetres";
  c.kind = CommandKind::move;
  return readNumbers(w, 3, c, "not a coordinate: ");
}

// The half-angle must be above 0 and at most 60. Poses default to 60, and "pivot 0 0 300 15 120
// 0.5" gives 120 poses with a slip of 0.5 mm in values[4].
std::string readPivot(const Words& w, ControlCommand& c) {
  const size_t args = w.size() - 1;
  if (args < 4 || args > 6) return "pivot takes X Y Z ANGLE [POSES [SLIP]]";
  if (std::string bad = readNumbers(w, 4, c, "not a number: "); !bad.empty()) return bad;
  if (!(c.values[3] > 0 && c.values[3] <= 60)) return "the cone's half-angle is 0 to 60 degrees";
  c.count = 60;
  if (args >= 5 && !whole(w[5], 2, 10000, c.count)) return "pivot takes 2 to 10000 poses";
  if (args == 6 && !number(w[6], c.values[4])) return "not a slip in mm: " + w[6];
  c.kind = CommandKind::pivot;
  return "";
}

// Unlike pivot, a half-angle of 0 is allowed here; poses default to 10 and range from 1 to 1000.
std::string readArticulate(const Words& w, ControlCommand& c) {
  const size_t args = w.size() - 1;
  if (args < 4 || args > 5) return "articulate takes X Y Z ANGLE [POSES]";
  if (std::string bad = readNumbers(w, 4, c, "not a number: "); !bad.empty()) return bad;
  if (!(c.values[3] >= 0 && c.values[3] <= 60)) return "the cone's half-angle is 0 to 60 degrees";
  c.count = 10;
  if (args == 5 && !whole(w[5], 1, 1000, c.count)) return "articulate takes 1 to 1000 poses";
  c.kind = CommandKind::articulate;
  return "";
}

std::string readBare(const Words& w, ControlCommand& c) {
  if (w.size() != 1) return w[0] + " takes no arguments";
  // Only where and quit reach this reader, so any verb other than where becomes quit.
  c.kind = w[0] == "where" ? CommandKind::where : CommandKind::quit;
  return "";
}

std::string readButton(const Words& w, ControlCommand& c) {
  long b = 0;
  if (w.size() != 2 || !whole(w[1], 1, 2, b)) return w[0] + " takes button 1 or 2";
  c.button = int(b);
  c.kind = w[0] == "press"     ? CommandKind::press
           : w[0] == "release" ? CommandKind::release
                               : CommandKind::click;
  return "";
}

std::string readHold(const Words& w, ControlCommand& c) {
  long b = 0;
  // The milliseconds go into count.
  if (w.size() != 3 || !whole(w[1], 1, 2, b) || !whole(w[2], 1, 600000, c.count))
    return "hold takes button 1 or 2 and milliseconds, 1 to 600000";
  c.button = int(b);
  c.kind = CommandKind::hold;
  return "";
}

std::string readWait(const Words& w, ControlCommand& c) {
  // The number of motion packets goes into count.
  if (w.size() != 2 || !whole(w[1], 1, 1000000, c.count))
    return "wait takes a number of motion packets, 1 or more";
  c.kind = CommandKind::wait;
  return "";
}

std::string readFileCommand(const Words& w, ControlCommand& c) {
  const size_t args = w.size() - 1;
  const bool frame = w[0] == "frame";
  // frame needs all three words, while trace needs only the file. A head or layer not given stays
  // 0, so "trace run.txt 2" gives head 2 and layer 0.
  if (frame ? args != 3 : (args < 1 || args > 3))
    return frame ? "frame takes FILE HEAD LAYER" : "trace takes FILE [HEAD [LAYER]]";
  long h = 0, l = 0;
  if (args >= 2 && !whole(w[2], 1, 100000, h)) return "not a head number: " + w[2];
  if (args >= 3 && !whole(w[3], 1, 100000, l)) return "not a layer number: " + w[3];
  c.path = w[1];
  c.head = int(h);
  c.layer = int(l);
  c.kind = frame ? CommandKind::frame : CommandKind::trace;
  return "";
}

std::string readFault(const Words& w, ControlCommand& c) {
  const size_t args = w.size() - 1;
  const std::string what = args >= 1 ? w[1] : "";
  // The kind is set first, but the command is used only when this reader returns an empty text.
  c.kind = CommandKind::fault;
  if (what == "silence") {
    if (args != 2 || !whole(w[2], 1, 600000, c.count))
      return "fault silence takes milliseconds, 1 to 600000";
    c.fault = FaultKind::silence;
    return "";
  }
  if (what == "noise") {
    long percent = 0;
    // The percentage goes into percent and the milliseconds into count.
    if (args != 3 || !whole(w[2], 1, 100, percent) || !whole(w[3], 1, 600000, c.count))
      return "fault noise takes a percentage, 1 to 100, and milliseconds, 1 to 600000";
    c.percent = int(percent);
    c.fault = FaultKind::noise;
    return "";
  }
  static const std::pair<const char*, FaultKind> kSingle[] = {{"stray", FaultKind::stray},
                                                              {"header", FaultKind::header},
                                                              {"corrupt", FaultKind::corrupt},
                                                              {"echo", FaultKind::echo}};
  // The single-word faults take no further words; anything else, including no word at all, falls
  // through to the usage message.
  if (args == 1)
    for (const auto& [name, kind] : kSingle)
      if (what == name) {
        c.fault = kind;
        return "";
      }
  return "fault takes stray, header, corrupt, echo, silence MS or noise PERCENT MS";
}

using Reader = std::string (*)(const Words&, ControlCommand&);
// Searched in order with the first match winning; verbs must match exactly, case included.
const std::pair<const char*, Reader> kVerbs[] = {
    {"joints", readJoints},     {"move", readMove},
    {"pivot", readPivot},       {"articulate", readArticulate},
    {"where", readBare},        {"quit", readBare},
    {"press", readButton},      {"release", readButton},
    {"click", readButton},      {"hold", readHold},
    {"wait", readWait},         {"trace", readFileCommand},
    {"frame", readFileCommand}, {"fault", readFault}};
}  // namespace

ParseOutcome parseControlLine(const std::string& line, ControlCommand& out, std::string& error) {
  std::istringstream in(line);
  Words w;
  for (std::string t; in >> t;) w.push_back(t);
  // Only a first word starting with '#' makes a comment; a '#' later in the line is just another
  // word and usually breaks the verb's word count.
  if (w.empty() || w[0][0] == '#') return ParseOutcome::empty;
  for (const auto& [verb, read] : kVerbs) {
    if (w[0] != verb) continue;
    // A fresh command for each line, so nothing carries over from the line before.
    ControlCommand c;
    if (std::string why = read(w, c); !why.empty()) {
      error = why;
      return ParseOutcome::error;
    }
    out = c;
    return ParseOutcome::command;
  }
  error = "unknown command: " + w[0];
  return ParseOutcome::error;
}
