#pragma once
// one line of the virtual arm's control language, parsed; nothing is executed here.
#include <string>

enum class CommandKind {
  joints,
  move,
  where,
  press,
  release,
  click,
  hold,
  wait,
  trace,
  frame,
  fault,
  pivot,
  articulate,
  quit
};
enum class FaultKind { stray, header, corrupt, echo, silence, noise };

struct ControlCommand {
  CommandKind kind = CommandKind::where;
  double values[6] = {};    // joints: degrees; move: x y z in mm (arm axes); pivot: x y z,
                            // cone half-angle (degrees), slip (mm)
  int button = 0;           // 1 or 2
  long count = 0;           // wait: packets; silence, noise, hold: milliseconds; pivot,
                            // articulate: poses
  int percent = 0;          // noise: the share of bytes sent that are damaged
  std::string path;         // trace and frame: the point file
  int head = 0, layer = 0;  // 1-based; 0 means every one
  FaultKind fault = FaultKind::stray;
};

enum class ParseOutcome { command, empty, error };

// blank lines and lines starting with '#' are `empty`; a malformed line gives `error`
// with a message saying what was expected
ParseOutcome parseControlLine(const std::string& line, ControlCommand& out, std::string& error);
