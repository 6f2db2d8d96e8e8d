/*
 * Holds what the arm commands share within one process: a stop flag set by the signal handlers,
 * the one AnswerReader that frames the session's answers, and a count of good answers. connectArm
 * must succeed first, since it starts the reader on the session. nextSample then asks for, reads
 * and decodes one sample per call, and answerCounts pairs the good count with the reader's damaged
 * count. The print functions report the module's identity, the link geometry and what the
 * tip-offset file changed.
 */
#include "tools/stelvane/arm_link.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>

#include "arm/answer_reader.h"
#include "arm/packets.h"
#include "arm/serial_port.h"
#include "model/units.h"
#include "tools/stelvane/command_line.h"

namespace {
// volatile sig_atomic_t, so the handler's write is seen by stopRequested in the main loop.
volatile sig_atomic_t interrupted = 0;

// a stop that comes between a prompt's question and its read would interrupt nothing and
// leave the read waiting for ever: standard input becomes empty, so the prompt meets the
// end of its input and gives up (open and dup2 are safe in a handler)
void onInterrupt(int) {
  interrupted = 1;
  // errno is restored because open, dup2 and close may change it under the code the signal
  // interrupted.
  const int saved = errno;
  const int empty = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (empty >= 0) {
    dup2(empty, STDIN_FILENO);
    close(empty);
  }
  errno = saved;
}

// the answers of this process's one session, framed as the digitiser frames them
AnswerReader reader;
unsigned long goodAnswers = 0;
}  // namespace

void addPortAndBaud(CLI::App& command, ArmLinkOptions& options) {
  options.portGiven = command.add_option(
      "PORT", options.port,
      "serial port number n: COMn in the working directory, else /dev/ttyS(n-1) (default 1)");
  options.baudGiven = command.add_option(
      "BAUD", options.baud,
      "baud rate, as for the digitiser: 9600 to 115200, 19 for 19200, ... (default 19200)");
}

bool connectArm(const std::string& command, const ArmLinkOptions& options, ArmSession& session) {
  // PORT without BAUD is refused; addPortAndBaud sets both pointers together, so checking one
  // guards the other.
  if (options.portGiven && options.portGiven->count() && !options.baudGiven->count()) {
    reportError(command, "give the port and the baud rate, or neither");
    return false;
  }
  const int port = options.port, baud = options.baud;
  const HciStatus status = armConnectInMillimetres(session, port, baud);
  if (status != HciStatus::ok) {
    reportError(command, std::string("unable to connect to the digitizer arm (") +
                             hciStatusText(status) + ")");
    // The session is disconnected on failure as well.
    armDisconnect(session);
    return false;
  }
  std::printf("Connected to the arm at COM%d, %d baud.\n", session.link.port, session.link.baud);
  // The reader starts only once a connection stands; nextSample reads through it.
  reader.start(session);
  return true;
}

void printTipOffsets(const TipOffsetReading& r) {
  char here[PATH_MAX];
  // If the working directory cannot be read, "." is printed instead.
  const char* folder = getcwd(here, sizeof here) ? here : ".";
  // A refused file comes before any offsets, so none are printed when it was refused.
  if (!r.refused.empty()) {
    std::printf("%s in %s ignored: %s; the stylus is as the module reports it.\n",
                kTipOffsetFileName, folder, r.refused.c_str());
    return;
  }
  if (!r.found) {
    std::printf("No %s in %s: the stylus is as the module reports it.\n", kTipOffsetFileName,
                folder);
    return;
  }
  std::printf("Stylus corrections from %s in %s:\n", kTipOffsetFileName, folder);
  const struct {
    const char* key;
    double inches;
    const char* effect;
  } rows[] = {{"D5Delta", r.offsets.d5Delta, "added to link 6's offset"},
              {"D4Delta", r.offsets.d4Delta, "subtracted from link 5's offset"},
              {"A5Delta", r.offsets.a5Delta, "added to link 6's length"}};
  // Each correction is shown in inches and in mm: 0.01 in shows as 0.254 mm.
  for (const auto& row : rows)
    std::printf("  %s  %+10.6f in  %+9.3f mm  (%s)\n", row.key, row.inches, row.inches * kMmPerInch,
                row.effect);
  for (const IgnoredTipOffsetLine& l : r.ignored)
    std::printf("  line %d ignored: %s: \"%s\"\n", l.line, l.reason.c_str(), l.text.c_str());
}

void printArmDescription(const ArmSession& s) {
  const HciLink& l = s.link;
  std::printf("Module\n");
  const struct {
    int command;
    const char* text;
  } texts[] = {{200, l.identity200}, {201, l.identity201}, {202, l.identity202},
               {203, l.identity203}, {204, l.identity204}, {205, l.identity205},
               {206, l.identity206}};
  // %.*s prints at most kIdentityLen characters of each identity text.
  for (const auto& t : texts) std::printf("  %d  %.*s\n", t.command, kIdentityLen, t.text);
  std::printf("Geometry in force (mm, degrees)\n  link     twist     length     offset\n");
  // The twists are stored in radians and shown in degrees.
  for (int i = 0; i < 6; ++i)
    std::printf("  %4d  %8.3f  %9.3f  %9.3f\n", i + 1, s.alpha[i] * kDegreesPerRadian, s.A[i],
                s.D[i]);
  std::printf("  beta  %8.3f\n", s.beta * kDegreesPerRadian);
  printTipOffsets(s.tipOffsets);
  std::fflush(stdout);
}

void stopOnInterrupt() {
  struct sigaction sa = {};
  // The other sigaction fields stay zeroed by the {} initialiser.
  sa.sa_handler = onInterrupt;  // no SA_RESTART: a prompt waiting for input gives up
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
}

bool stopRequested() { return interrupted != 0; }

bool nextSample(ArmSession& session, int waitMs) {
  HciLink& l = session.link;
  requestSample(session);
  FramedAnswer answer;
  if (!reader.next(l, answer)) {
    // A timeout is reported only when a request or answer is outstanding. Resetting the packet
    // state and the reader lets the next request start on a settled line.
    if (timerExpired(l.port) && (l.outstandingRequests > 0 || reader.awaiting() > 0)) {
      dispatchStatus(l, HciStatus::packetTimeout);  // told at the console, the line settled
      resetPacketState(l);
      reader.reset();
      return false;
    }
    // The wait is at most waitMs, at least 1 ms, and no longer than the timer has left: waitMs 20
    // with 5 ms left waits 5.
    serialWaitReadable(l.port, std::min(waitMs, std::max(1, timerRemaining(l.port))));
    return false;
  }
  // a damaged answer is dropped, as the digitiser drops it
  if (answer.kind != FramedAnswer::Kind::packet) return false;
  // Only whole packets are decoded and counted as good.
  AnswerReader::decode(session, answer);
  ++goodAnswers;
  return true;
}

AnswerCounts answerCounts() { return {goodAnswers, reader.damaged()}; }
