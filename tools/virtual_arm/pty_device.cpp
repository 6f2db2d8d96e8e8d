/*
 * Thin POSIX wrappers for the virtual arm's device side. ptyOpen makes a raw pseudo-terminal with
 * a non-blocking master. fdReadSome and fdWriteSome reduce read and write results to a byte count,
 * 0 for would-block or -1 for end or failure, retrying on EINTR. linkCreate and linkRemove manage
 * a symlink to the slave path, and monotonicMs gives a monotonic clock in milliseconds.
 */
#include "tools/virtual_arm/pty_device.h"

#include <errno.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <climits>

int ptyOpen(std::string& slavePath, int& slaveFd) {
  int master = -1, slave = -1;
  char name[PATH_MAX] = {};
  // openpty writes the slave's path into name.
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return -1;
  termios t;
  if (tcgetattr(slave, &t) != 0) {
    close(master), close(slave);
    return -1;
  }
  cfmakeraw(&t);  // nothing is echoed or translated before the host sets its line
  const int flags = fcntl(master, F_GETFL);
  if (tcsetattr(slave, TCSANOW, &t) != 0 || flags < 0 ||
      fcntl(master, F_SETFL, flags | O_NONBLOCK) != 0) {
    close(master), close(slave);
    return -1;
  }
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  slavePath = name;
  slaveFd = slave;
  return master;
}

int fdReadSome(int fd, unsigned char* buffer, int size) {
  for (;;) {
    const ssize_t n = read(fd, buffer, size_t(size));
    if (n > 0) return int(n);
    // A read of zero bytes is end of file, reported as -1 like an error.
    if (n == 0) return -1;
    if (errno == EINTR) continue;
    return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
  }
}

int fdWriteSome(int fd, const unsigned char* data, int size) {
  for (;;) {
    const ssize_t n = write(fd, data, size_t(size));
    if (n >= 0) return int(n);
    if (errno == EINTR) continue;
    return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
  }
}

std::string linkCreate(const std::string& linkPath, const std::string& target) {
  struct stat st;
  if (lstat(linkPath.c_str(), &st) == 0) {
    struct stat pointed;
    // A regular file, or a link whose target still exists, is refused; only a dangling link counts
    // as stale and is removed.
    if (!S_ISLNK(st.st_mode) || stat(linkPath.c_str(), &pointed) == 0)
      return linkPath + " already exists; remove it or choose another --port";
    if (unlink(linkPath.c_str()) != 0) return "cannot remove the stale link " + linkPath;
  }
  if (symlink(target.c_str(), linkPath.c_str()) != 0) return "cannot create " + linkPath;
  return "";
}

void linkRemove(const std::string& linkPath, const std::string& target) {
  char buf[PATH_MAX];
  // readlink does not terminate the string, so one byte is kept back for the '\0'.
  const ssize_t n = readlink(linkPath.c_str(), buf, sizeof buf - 1);
  if (n < 0) return;
  buf[n] = '\0';
  if (target == buf) unlink(linkPath.c_str());
}

double monotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // For example 2 s and 500000 ns give 2000.5.
  return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}
