#include "app/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace {
volatile sig_atomic_t received = 0;
int pipeEnds[2] = {-1, -1};

void onStopSignal(int signal) {
  const int saved = errno;
  received = signal;
  if (pipeEnds[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(pipeEnds[1], &byte, 1);
  }
  errno = saved;
}
}  // namespace

void installStopSignals() {
  if (pipeEnds[0] < 0 && pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
    pipeEnds[0] = pipeEnds[1] = -1;
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  // restarted calls keep a console prompt or a serial read from failing half-way;
  // the handler goes after one call, so a second signal of the kind ends the process
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
}

int stopSignalReceived() { return received; }

int stopSignalDescriptor() { return pipeEnds[0]; }
