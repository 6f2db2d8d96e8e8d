// virtual-arm: an electronics module and its arm on a pseudo-terminal, for training,
// demonstrations and checking a set-up without hardware. see README.md next to this file.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/virtual_arm/pty_device.h"
#include "tools/virtual_arm/virtual_arm.h"

namespace {
// The signal handler only stores true here, and main hands the same flag by reference to
// VirtualArm::run, so a signal becomes a stop request that run has to notice.
std::atomic<bool> stopRequested{false};  // set by the signal handler only

void onSignal(int) { stopRequested.store(true); }

// Goes to stderr after a bad argument and to stdout ahead of the longer help text.
const char* const kUsage =
    "usage: virtual-arm [--link DIR | --no-link] [--port N] [--baud RATE]\n"
    "                   [--no-pacing] [--beta] [--script FILE]\n"
    "                   [--stylus-offset D5 D4 A5]\n"
    "                   [--kinematic-error MM DEG] [--fault-seed N]\n"
    "                   [--encoder-bits B] [--encoder-noise COUNTS]\n"
    "       virtual-arm --help\n";

// Exit status 2 marks a bad command line, kept apart from 1 for a failure at run time and 0 after
// help.
int usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

int help() {
  std::fputs(kUsage, stdout);
  std::fputs(
      "\n"
      "An electronics module and its arm on a pseudo-terminal, steered by commands on\n"
      "standard input (or from --script FILE): move, press, click, trace, pivot, ...\n"
      "Prints the pseudo-terminal's path, then answers the digitiser until 'quit' or a\n"
      "signal.\n"
      "\n"
      "  --link DIR     make DIR/COMn a link to the pseudo-terminal (default: the working\n"
      "                 directory)\n"
      "  --no-link      make no link\n"
      "  --port N       n in COMn, 1 to 4 (default 1)\n"
      "  --baud RATE    send the replies at this line rate (default 19200)\n"
      "  --no-pacing    send the replies at once\n"
      "  --beta         a module with the beta firmware and the third link's extra rotation\n"
      "  --script FILE  read the commands from FILE\n"
      "  --stylus-offset D5 D4 A5\n"
      "                 a stylus off by these millimetres from what the module reports\n"
      "  --kinematic-error MM DEG\n"
      "                 every link length and offset off by up to MM, every twist, joint\n"
      "                 zero and beta by up to DEG degrees, from what the module reports\n"
      "  --fault-seed N the seed the kinematic errors are drawn from (default 1)\n"
      "  --encoder-bits B\n"
      "                 encoders of 2^B counts a turn, 8 to 14 (default 14)\n"
      "  --encoder-noise COUNTS\n"
      "                 each count sent off by this standard deviation, in counts\n"
      "  --help         this text\n",
      stdout);
  return 0;
}

// a stylus offset in mm: finite and no more than a stylus could be off by
bool offsetArg(const char* s, double& out) {
  // end != s rejects an empty or non-numeric word, *end == '\0' rejects trailing text such as
  // "1.5mm", and the bound also rejects NaN, because every comparison with NaN is false.
  char* end = nullptr;
  out = std::strtod(s, &end);
  return end != s && *end == '\0' && std::fabs(out) <= 100;
}

bool boundedArg(const char* s, double lo, double hi, double& out) {
  char* end = nullptr;
  // The same checks as offsetArg but with caller-given bounds; "1e1" passes as 10.
  out = std::strtod(s, &end);
  return end != s && *end == '\0' && out >= lo && out <= hi;
}

bool wholeArg(const char* s, long lo, long hi, long& out) {
  char* end = nullptr;
  // Base 10 only, so "0x10" stops at 'x' and fails; an overflow gives LONG_MAX, which the upper
  // bound then rejects.
  out = std::strtol(s, &end, 10);
  return end != s && *end == '\0' && out >= lo && out <= hi;
}

// Defaults: a link in the working directory named COM1, and an empty script, which means commands
// come from standard input.
struct Arguments {
  VirtualArmOptions options;
  std::string linkDir = ".", script;
  bool link = true;
  long port = 1;
};

// the command line into `a`, read in order: -1 to run, else the exit status once help or
// the usage has been printed
int readArguments(int argc, char** argv, Arguments& a) {
  VirtualArmOptions& options = a.options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    // v takes the whole-number values before they are narrowed; an option whose value is missing
    // or fails its check falls through to usage(), so "--port 5" ends with status 2.
    long v = 0;
    if (arg == "--help" || arg == "-h")
      return help();
    else if (arg == "--link" && hasValue)
      a.linkDir = argv[++i];
    else if (arg == "--no-link")
      a.link = false;
    else if (arg == "--port" && hasValue && wholeArg(argv[i + 1], 1, 4, a.port))
      ++i;
    else if (arg == "--baud" && hasValue && wholeArg(argv[i + 1], 300, 4000000, v)) {
      // The bound of 4000000 already checked keeps this narrowing to int exact.
      options.baud = int(v);
      ++i;
    } else if (arg == "--no-pacing")
      options.paced = false;
    else if (arg == "--beta")
      options.beta = true;
    else if (arg == "--stylus-offset" && i + 3 < argc && offsetArg(argv[i + 1], options.stylusD5) &&
             offsetArg(argv[i + 2], options.stylusD4) && offsetArg(argv[i + 3], options.stylusA5))
      i += 3;
    else if (arg == "--kinematic-error" && i + 2 < argc &&
             boundedArg(argv[i + 1], 0, 10, options.kinematicMm) &&
             boundedArg(argv[i + 2], 0, 5, options.kinematicDegrees))
      i += 2;
    else if (arg == "--fault-seed" && hasValue && wholeArg(argv[i + 1], 0, 1000000000, v)) {
      options.faultSeed = unsigned(v);
      ++i;
    } else if (arg == "--encoder-bits" && hasValue && wholeArg(argv[i + 1], 8, 14, v)) {
      options.encoderBits = int(v);
      ++i;
    } else if (arg == "--encoder-noise" && hasValue &&
               boundedArg(argv[i + 1], 0, 1000, options.encoderNoise))
      ++i;
    else if (arg == "--script" && hasValue)
      a.script = argv[++i];
    else
      return usage();
  }
  // -1 can mean nothing else, since help() and usage() return 0 and 2.
  return -1;
}

void catchStopSignals() {
  // Zeroed, so sa_flags carries no SA_RESTART and the handler blocks no extra signals.
  struct sigaction sa = {};
  sa.sa_handler = onSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  // With SIGPIPE ignored, a write to a closed reader (stdout piped into head -1, say) fails with
  // an error instead of killing the process, so the link is still removed on the way out.
  signal(SIGPIPE, SIG_IGN);
}
}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (const int status = readArguments(argc, argv, args); status >= 0) return status;
  const VirtualArmOptions& options = args.options;
  const bool link = args.link;

  int controlFd = STDIN_FILENO;
  if (!args.script.empty()) {
    // Opened O_CLOEXEC, like the pty descriptors, so no child inherits it.
    controlFd = open(args.script.c_str(), O_RDONLY | O_CLOEXEC);
    if (controlFd < 0) {
      std::fprintf(stderr, "virtual-arm: cannot open %s: %s\n", args.script.c_str(),
                   std::strerror(errno));
      return 1;
    }
  }
  std::string slavePath;
  int slaveFd = -1;
  const int master = ptyOpen(slavePath, slaveFd);
  if (master < 0) {
    std::fprintf(stderr, "virtual-arm: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
    return 1;
  }
  // With the defaults this is "./COM1".
  const std::string linkPath = args.linkDir + "/COM" + std::to_string(args.port);
  if (link) {
    const std::string error = linkCreate(linkPath, slavePath);
    if (!error.empty()) {
      std::fprintf(stderr, "virtual-arm: %s\n", error.c_str());
      return 1;
    }
  }
  // Installed only once the link exists; a signal from then on lets run return and the cleanup
  // below remove the link.
  catchStopSignals();

  // the first line is the device path alone, so scripts can take it with `head -1`
  std::printf("%s\n", slavePath.c_str());
  // When stdout is a pipe it is block-buffered, so without the flush a reader waiting for the
  // device path would not see it.
  std::fflush(stdout);
  // The status goes to stderr so that stdout's first line stays the path alone.
  std::fprintf(stderr, "virtual-arm: module on %s%s%s, replies %s at %d baud\n", slavePath.c_str(),
               link ? ", linked as " : "", link ? linkPath.c_str() : "",
               options.paced ? "paced" : "unpaced", options.baud);

  VirtualArm arm(options);
  arm.run(master, controlFd, STDOUT_FILENO, stopRequested);

  // linkRemove only unlinks the path if it still points at this slave, so a link someone else put
  // there meanwhile is left alone.
  if (link) linkRemove(linkPath, slavePath);
  close(master);
  close(slaveFd);
  return 0;
}
