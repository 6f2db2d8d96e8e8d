// the kernel's termios2 cannot share a file with the C library's termios
#include "tests/support/line_speed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

int lineSpeed(int fd) {
  struct termios2 t {};
  if (ioctl(fd, TCGETS2, &t) != 0) return -1;
  return int(t.c_ospeed);
}
