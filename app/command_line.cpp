/*
 * Turns argv into a CommandLine. Help and version stop at once, options set fields, and
 * window-system options are skipped together with their values so that the window system gets
 * them. Every other plain argument is taken as the port and rate by position. The file after
 * --open and any plain arguments right after it are collected, so that a shell pattern which
 * matched several files can be refused by name. Each refusal comes back as Action::refuse with its
 * message in problem.
 */
#include "app/command_line.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/file_io.h"

#ifndef SV_VERSION
// Without a version given by the build, --version prints "unknown".
#define SV_VERSION "unknown"
#endif

namespace {
// the rates the link accepts as typed: full and the short forms the operators use
struct RateForm {
  const char* text;
  int rate;
};
// A short form is stored as its own number ("192" gives 192, not 19200), and anything not listed,
// such as "28800", is refused.
const RateForm kRates[] = {
    {"9600", 9600},     {"96", 96},       {"14400", 14400}, {"144", 144},     {"14", 14},
    {"19200", 19200},   {"192", 192},     {"19", 19},       {"38400", 38400}, {"384", 384},
    {"38", 38},         {"57600", 57600}, {"576", 576},     {"57", 57},       {"58", 58},
    {"115200", 115200}, {"1152", 1152},   {"115", 115},
};

// Ports run from 1 to kLastPort, so "0", "5" and "10" are all refused.
constexpr int kLastPort = 4;

// window-system options and whether each takes a value
struct WindowOption {
  const char* name;
  bool takesValue;
};
// An option that takes a value consumes the next argument, so that value never becomes a
// positional argument.
const WindowOption kWindowOptions[] = {
    {"-display", true}, {"-geometry", true}, {"-direct", false}, {"-indirect", false},
    {"-iconic", false}, {"-gldebug", false}, {"-sync", false}};

const WindowOption* windowOption(const char* arg) {
  for (const WindowOption& o : kWindowOptions)
    if (std::strcmp(arg, o.name) == 0) return &o;
  return nullptr;
}

// Apart from action and problem, the returned CommandLine keeps its defaults.
CommandLine refuse(std::string problem) {
  CommandLine c;
  c.action = CommandLine::Action::refuse;
  c.problem = std::move(problem);
  return c;
}

bool parsePort(const std::string& s, int& port) {
  // Only a single digit is accepted: "3" gives 3, while "5" fails because '5' lies above '0' + 4.
  if (s.size() != 1 || s[0] < '1' || s[0] > '0' + kLastPort) return false;
  port = s[0] - '0';
  return true;
}

bool parseRate(const std::string& s, int& baud) {
  for (const RateForm& r : kRates)
    if (s == r.text) {
      baud = r.rate;
      return true;
    }
  return false;
}

// a shell pattern after --open that matched several files: the refusal naming them, or ""
// (the port and rate read into out when the two files after the first are they)
std::string openPatternProblem(const std::vector<std::string>& openFiles,
                               const std::vector<std::string>& positional, CommandLine& out) {
  // The one pattern-like case that is let through is "--open a.raw 1 19200": openFiles holds three
  // names, positional holds the two last ones, and both parse as a port and a rate, which are
  // written into out.
  if (openFiles.size() <= 1 ||
      (positional.size() == 2 && openFiles.size() == 3 && parsePort(positional[0], out.port) &&
       parseRate(positional[1], out.baud)))
    return "";
  bool files = true;
  // The extra arguments count as a pattern only when every one of them names an existing file;
  // otherwise they stay positional for withPortAndRate to judge.
  for (std::size_t k = 1; k < openFiles.size(); ++k)
    files = files && fileExists(openFiles[k].c_str());
  if (!files) return "";
  std::string names;
  for (const std::string& f : openFiles) names += " " + f;
  return "--open takes one file, but a pattern matched " + std::to_string(openFiles.size()) + ":" +
         names + "; name one of them";
}

// the port and the rate given by position, or neither
CommandLine withPortAndRate(CommandLine out, const std::vector<std::string>& positional) {
  // out is taken by value, so a refusal drops any port already read into it.
  if (positional.empty()) return out;
  // The count is spelt with its plural, as in "got 1 argument" or "got 3 arguments".
  if (positional.size() != 2)
    return refuse("expected a port and a rate (or neither), got " +
                  std::to_string(positional.size()) + " argument" +
                  (positional.size() == 1 ? "" : "s"));
  if (!parsePort(positional[0], out.port))
    return refuse("port \"" + positional[0] + "\" is not a port number from 1 to " +
                  std::to_string(kLastPort));
  if (!parseRate(positional[1], out.baud))
    return refuse("rate \"" + positional[1] +
                  "\" is not one of 9600, 14400, 19200, 38400, 57600, 115200 "
                  "(or a short form such as 19 or 192)");
  return out;
}
}  // namespace

CommandLine parseCommandLine(int argc, char** argv) {
  CommandLine out;
  std::vector<std::string> positional;
  // the arguments right after --open's file: a shell pattern matching several files
  // puts the others there
  std::vector<std::string> openFiles;
  bool afterOpen = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      out.action = CommandLine::Action::help;
      return out;
    }
    if (arg == "--version") {
      out.action = CommandLine::Action::version;
      return out;
    }
    if (arg == "--quiet") {
      out.quiet = true;
    } else if (arg == "--landmarks") {
      char* end = nullptr;
      // i moves past the value even on failure. end must reach the terminator, so "5x" is refused,
      // and an empty value reads as 0, which the range then refuses.
      const long n = ++i < argc ? std::strtol(argv[i], &end, 10) : 0;
      if (i >= argc || *end != '\0' || n < 3 || n > 12)
        return refuse("--landmarks takes a number of landmarks from 3 to 12");
      out.landmarks = int(n);
    } else if (arg == "--open") {
      if (++i >= argc) return refuse("--open needs the path of a point file");
      out.openPath = argv[i];
      openFiles = {out.openPath};
      afterOpen = true;
      // Skipping the reset of afterOpen lets the plain arguments that follow join openFiles.
      continue;
    } else if (const WindowOption* o = windowOption(argv[i])) {
      if (o->takesValue && ++i >= argc) return refuse(arg + " needs a value");
      // Among the window options, only -geometry is recorded.
      out.geometryGiven = out.geometryGiven || arg == "-geometry";
    } else if (arg == "--") {
      // Everything after "--" is positional, even arguments that start with '-', and none of it
      // joins openFiles.
      for (++i; i < argc; ++i) positional.push_back(argv[i]);
    } else if (arg.size() > 1 && arg[0] == '-') {
      return refuse("unknown option " + arg);
    } else {
      positional.push_back(arg);
      if (afterOpen) openFiles.push_back(arg);
      continue;
    }
    // Any option ends the run of arguments that follows --open.
    afterOpen = false;
  }
  // The pattern is checked before the port and rate, so a refusal names the matched files rather
  // than complaining about the argument count.
  const std::string problem = openPatternProblem(openFiles, positional, out);
  if (!problem.empty()) return refuse(problem);
  return withPortAndRate(out, positional);
}

std::string usageText() {
  return "Usage: stelvane-digitizer [--quiet] [--landmarks N] [--open FILE] [PORT RATE]\n"
         "       stelvane-digitizer --help | --version\n"
         "\n"
         "Digitises muscle fibres with the digitizer arm on serial port PORT at RATE baud.\n"
         "Without PORT and RATE: port 1 at 19200 baud.\n"
         "\n"
         "  PORT       1 to 4. Port n is the file COMn in the working directory when it\n"
         "             exists (a link to the device, e.g. ln -s /dev/ttyUSB0 COM1), else\n"
         "             /dev/ttyS(n-1). You need read and write access to the device (on\n"
         "             Debian, membership of the dialout group).\n"
         "  RATE       9600, 14400, 19200, 38400, 57600 or 115200; the short forms 96, 14,\n"
         "             144, 19, 192, 38, 384, 57, 58, 576, 115 and 1152 mean the same.\n"
         "  --quiet    no bell when a point is captured or a fibre finished\n"
         "  --landmarks N  a reference frame entry takes N landmark touches (3 to 12; default\n"
         "             3); later layers get the frame fitted to all N, with its error shown\n"
         "  --open FILE  start with that point file loaded: its muscle and heads, no name\n"
         "             panels (to continue a muscle, e.g. MyMuscle/recover2.raw)\n"
         "  --help, -h this text\n"
         "  --version  the version\n"
         "The window system's options (-display NAME, -geometry WxH+X+Y, ...) are\n"
         "passed on to it.\n"
         "\n"
         "Files: everything is written into the muscle folder, a folder named after the\n"
         "muscle in the working directory: recover1.raw and recover2.raw (autosaved after\n"
         "every fibre; S saves recover1.raw) and the scene export '<muscle> - <date>.pa'.\n"
         "Messages: results and failures appear in the window and on standard error;\n"
         "the arm's connection prompts use standard input and output.\n";
}

std::string versionText() { return std::string("stelvane-digitizer ") + SV_VERSION + "\n"; }
