#include "tools/virtual_arm/control_command.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace {
bool number(const std::string& s, double& out) {
  const char* p = s.c_str();
  char* end = nullptr;
  errno = 0;
  out = std::strtod(p, &end);
  return end != p && *end == '\0' && errno != ERANGE && std::isfinite(out);
}

bool whole(const std::string& s, long lo, long hi, long& out) {
  const char* p = s.c_str();
  char* end = nullptr;
  errno = 0;
  out = std::strtol(p, &end, 10);
  return end != p && *end == '\0' && errno != ERANGE && out >= lo && out <= hi;
}

ParseOutcome fail(std::string& error, const std::string& why) {
  error = why;
  return ParseOutcome::error;
}
}  // namespace

ParseOutcome parseControlLine(const std::string& line, ControlCommand& out, std::string& error) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  if (w.empty() || w[0][0] == '#') return ParseOutcome::empty;
  const std::string& verb = w[0];
  const size_t args = w.size() - 1;
  ControlCommand c;
  if (verb == "joints") {
    if (args != 6) return fail(error, "joints takes six angles in degrees");
    for (int k = 0; k < 6; ++k)
      if (!number(w[k + 1], c.values[k])) return fail(error, "not an angle: " + w[k + 1]);
    c.kind = CommandKind::joints;
  } else if (verb == "move") {
    if (args != 3) return fail(error, "move takes x y z in millimetres");
    for (int k = 0; k < 3; ++k)
      if (!number(w[k + 1], c.values[k])) return fail(error, "not a coordinate: " + w[k + 1]);
    c.kind = CommandKind::move;
  } else if (verb == "pivot") {
    if (args < 4 || args > 6) return fail(error, "pivot takes X Y Z ANGLE [POSES [SLIP]]");
    for (int k = 0; k < 4; ++k)
      if (!number(w[k + 1], c.values[k])) return fail(error, "not a number: " + w[k + 1]);
    if (!(c.values[3] > 0 && c.values[3] <= 60))
      return fail(error, "the cone's half-angle is 0 to 60 degrees");
    c.count = 60;
    if (args >= 5 && !whole(w[5], 2, 10000, c.count))
      return fail(error, "pivot takes 2 to 10000 poses");
    if (args == 6 && !number(w[6], c.values[4])) return fail(error, "not a slip in mm: " + w[6]);
    c.kind = CommandKind::pivot;
  } else if (verb == "where" || verb == "quit") {
    if (args != 0) return fail(error, verb + " takes no arguments");
    c.kind = verb == "where" ? CommandKind::where : CommandKind::quit;
  } else if (verb == "press" || verb == "release" || verb == "click") {
    long b = 0;
    if (args != 1 || !whole(w[1], 1, 2, b)) return fail(error, verb + " takes button 1 or 2");
    c.button = int(b);
    c.kind = verb == "press"     ? CommandKind::press
             : verb == "release" ? CommandKind::release
                                 : CommandKind::click;
  } else if (verb == "hold") {
    long b = 0;
    if (args != 2 || !whole(w[1], 1, 2, b) || !whole(w[2], 1, 600000, c.count))
      return fail(error, "hold takes button 1 or 2 and milliseconds, 1 to 600000");
    c.button = int(b);
    c.kind = CommandKind::hold;
  } else if (verb == "wait") {
    if (args != 1 || !whole(w[1], 1, 1000000, c.count))
      return fail(error, "wait takes a number of motion packets, 1 or more");
    c.kind = CommandKind::wait;
  } else if (verb == "trace" || verb == "frame") {
    const bool frame = verb == "frame";
    if (frame ? args != 3 : (args < 1 || args > 3))
      return fail(error, frame ? "frame takes FILE HEAD LAYER" : "trace takes FILE [HEAD [LAYER]]");
    long h = 0, l = 0;
    if (args >= 2 && !whole(w[2], 1, 100000, h)) return fail(error, "not a head number: " + w[2]);
    if (args >= 3 && !whole(w[3], 1, 100000, l)) return fail(error, "not a layer number: " + w[3]);
    c.path = w[1];
    c.head = int(h);
    c.layer = int(l);
    c.kind = frame ? CommandKind::frame : CommandKind::trace;
  } else if (verb == "fault") {
    const std::string what = args >= 1 ? w[1] : "";
    if (what == "silence") {
      if (args != 2 || !whole(w[2], 1, 600000, c.count))
        return fail(error, "fault silence takes milliseconds, 1 to 600000");
      c.fault = FaultKind::silence;
    } else if (what == "noise") {
      long percent = 0;
      if (args != 3 || !whole(w[2], 1, 100, percent) || !whole(w[3], 1, 600000, c.count))
        return fail(error,
                    "fault noise takes a percentage, 1 to 100, and milliseconds, 1 to 600000");
      c.percent = int(percent);
      c.fault = FaultKind::noise;
    } else {
      if (args != 1)
        return fail(error,
                    "fault takes stray, header, corrupt, echo, silence MS or noise PERCENT MS");
      if (what == "stray")
        c.fault = FaultKind::stray;
      else if (what == "header")
        c.fault = FaultKind::header;
      else if (what == "corrupt")
        c.fault = FaultKind::corrupt;
      else if (what == "echo")
        c.fault = FaultKind::echo;
      else
        return fail(error,
                    "fault takes stray, header, corrupt, echo, silence MS or noise PERCENT MS");
    }
    c.kind = CommandKind::fault;
  } else {
    return fail(error, "unknown command: " + verb);
  }
  out = c;
  return ParseOutcome::command;
}
