#include "app/stop_signals.h"

#include <signal.h>

#include <initializer_list>

#include "app/loop_wake.h"

namespace {
volatile sig_atomic_t received = 0;

void onStopSignal(int signal) {
  received = signal;
  wakeMainLoop();  // keeps errno as it was
}
}  // namespace

void installStopSignals() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  // restarted calls keep a console prompt or a serial read from failing half-way;
  // the handler goes after one call, so a second signal of the kind ends the process
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
}

int stopSignalReceived() { return received; }
