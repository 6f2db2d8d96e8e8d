// stelvane arm [PORT BAUD]: checks a set-up before a day's work. connects as the digitiser
// does, prints the module's identity, the geometry in force with the SVTIP.DAT corrections
// it applied (and the lines it ignored), then the live tip and buttons on one refreshing
// line until Ctrl-C or the end of standard input.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "tools/stelvane/arm_link.h"
#include "tools/stelvane/command_line.h"
#include "tools/stelvane/commands.h"

namespace {
constexpr auto kRefresh = std::chrono::milliseconds(50);  // a line a human can read
constexpr auto kFirstSampleWait = std::chrono::seconds(3);

// the end of standard input ends the display; what is typed is not looked at
bool inputEnded() {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  if (p.revents & POLLNVAL) return false;  // no standard input at all: only Ctrl-C ends
  char buffer[256];
  return read(STDIN_FILENO, buffer, sizeof buffer) <= 0;
}

int runArm(const ArmLinkOptions& options) {
  stopOnInterrupt();
  ArmSession session;
  if (!connectArm("arm", options, session)) return kExitFailed;
  printArmDescription(session);
  std::printf("Live tip (mm, arm axes) and buttons; Ctrl-C or the end of input ends.\n");
  std::fflush(stdout);

  // at least one line is shown, so `stelvane arm < /dev/null` is a one-shot check
  const auto start = std::chrono::steady_clock::now();
  auto shown = start - kRefresh;
  bool fresh = false, anyShown = false;
  while (!stopRequested()) {
    const auto now = std::chrono::steady_clock::now();
    if ((anyShown || now - start > kFirstSampleWait) && inputEnded()) break;
    fresh = nextSample(session, 20) || fresh;
    if (!fresh || now - shown < kRefresh) continue;
    const int b = session.link.buttons;
    std::printf("\r  tip %10.3f %10.3f %10.3f   button 1 %-4s  button 2 %-4s", session.tip[0],
                session.tip[1], session.tip[2], b & 1 ? "down" : "up", b & 2 ? "down" : "up");
    std::fflush(stdout);
    shown = now;
    fresh = false;
    anyShown = true;
  }
  std::printf("\n");
  armDisconnect(session);
  return 0;
}
}  // namespace

void addArmCommand(CLI::App& program) {
  auto options = std::make_shared<ArmLinkOptions>();
  CLI::App* command = program.add_subcommand(
      "arm",
      "Connects to the arm as the digitiser does and shows the module, the geometry in force "
      "with the SVTIP.DAT corrections, and the live tip and buttons until Ctrl-C or the end of "
      "input.");
  addPortAndBaud(*command, *options);
  command->callback([options] { finishCommand(runArm(*options)); });
}
