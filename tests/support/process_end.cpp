#include "tests/support/process_end.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

bool endsWithin(pid_t pid, int ms) {
  // a pidfd becomes readable when the process ends: no polling loop, no sleep
  const int fd = int(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return errno == ESRCH;
  pollfd p{fd, POLLIN, 0};
  int n;
  do n = poll(&p, 1, ms);
  while (n < 0 && errno == EINTR);
  close(fd);
  return n > 0;
}
