#pragma once
// the command line: [options] [PORT RATE]. refused forms give a one-line reason, so the
// operator learns of a typo before the window opens rather than from a dead arm.
#include <string>

struct CommandLine {
  enum class Action { run, help, version, refuse };
  Action action = Action::run;
  int port = 1;                // 1..4
  int baud = 19200;            // as typed (short forms such as 19 stay short; the link widens them)
  bool quiet = false;          // no bell on capture
  int landmarks = 3;           // --landmarks N: touches a frame entry takes (3 to 12)
  std::string openPath;        // --open FILE: the point file to start with ("" for none)
  bool geometryGiven = false;  // -geometry: the window system sizes the window as it says
  std::string problem;         // when refused: what is wrong, one line
};

// argv as the process got it; the window system's own options (-display NAME,
// -geometry WxH+X+Y, -direct, -indirect, -iconic, -gldebug, -sync) are skipped here and
// left to it
CommandLine parseCommandLine(int argc, char** argv);

// the usage text for --help and after a refusal
std::string usageText();

// "stelvane-digitizer VERSION"
std::string versionText();
