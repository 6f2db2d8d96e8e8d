#include "app/stop_signals.h"

#include <signal.h>

#include <atomic>
#include <initializer_list>

#include "app/loop_wake.h"

namespace {
// the kernel may run the handler on the sampler's or the start-up connection's thread, and
// a volatile sig_atomic_t is only safe within one thread: a lock-free atomic is both
// async-signal-safe and seen by the window's thread
std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free flag");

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
