#include "app/loop_wake.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {
int wakePipe[2] = {-1, -1};
}

void initialiseLoopWake() {
  if (wakePipe[0] >= 0) return;
  if (pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) wakePipe[0] = wakePipe[1] = -1;
}

int loopWakeFd() { return wakePipe[0]; }

void wakeMainLoop() {
  if (wakePipe[1] < 0) return;
  const int saved = errno;  // a signal handler must leave errno as it found it
  const char byte = 1;
  // a full pipe already holds a wake-up: nothing is lost when this write fails
  if (write(wakePipe[1], &byte, 1) < 0) {
  }
  errno = saved;
}

void clearLoopWake() {
  if (wakePipe[0] < 0) return;
  char buf[256];
  while (read(wakePipe[0], buf, sizeof buf) > 0) {
  }
}
