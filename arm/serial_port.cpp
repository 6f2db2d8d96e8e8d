#include "arm/serial_port.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <mutex>

#include "arm/serial_line_settings.h"
#include "arm/tick.h"

namespace {

constexpr int kPorts = 4;
constexpr int kQueueSize = 2048;    // the output queue a string write must fit into
constexpr int kWriteWaitMs = 2000;  // a write that cannot drain by then has failed

// the port table and the timer tables, indexed by port number (entry 0 unused)
int portFd[kPorts + 1] = {-1, -1, -1, -1, -1};
std::string deviceOverride[kPorts + 1];
std::string openFailure[kPorts + 1];
int timeoutMs[kPorts + 1] = {};
uint32_t timerStart[kPorts + 1] = {};

int openFd(int port) { return isValidPort(port) ? portFd[port] : -1; }

bool waitFor(int fd, short events, int ms) {
  pollfd p{fd, events, 0};
  int r;
  do r = poll(&p, 1, ms < 0 ? 0 : ms);
  while (r < 0 && errno == EINTR);
  return r > 0 && (p.revents & events);
}

bool writeAll(int fd, const unsigned char* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = write(fd, bytes + done, count - done);
    if (n > 0) {
      done += size_t(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      if (!waitFor(fd, POLLOUT, kWriteWaitMs)) return false;
    } else {
      return false;
    }
  }
  return true;
}

void closeFd(int fd) {
  ioctl(fd, TIOCNXCL);  // the device may outlive us (a pty): let the next open in
  close(fd);
}

// a driver that can hand each byte over at once gets asked to; a pty cannot, and need not
void requestLowLatency(int fd) {
  serial_struct s{};
  if (ioctl(fd, TIOCGSERIAL, &s) != 0) return;
  s.flags |= ASYNC_LOW_LATENCY;
  ioctl(fd, TIOCSSERIAL, &s);
}

// the device as the operator knows it: a link in the working directory and its target
std::string describeDevice(const std::string& name) {
  char target[4096];
  const ssize_t n = readlink(name.c_str(), target, sizeof target - 1);
  if (n <= 0) return name;
  target[n] = '\0';
  return name + " (a link to " + target + ")";
}

std::string explainOpenError(const std::string& name, int error, int rate) {
  const std::string device = describeDevice(name);
  switch (error) {
    case ENOENT:
    case ENXIO:
    case ENODEV: return device + " is missing: is the arm's serial adapter plugged in?";
    case EBUSY:
    case EWOULDBLOCK: return device + " is in use by another program (another digitiser?)";
    case EACCES:
    case EPERM:
      return device +
             ": permission denied; add yourself to the dialout group "
             "(sudo adduser $USER dialout) and log in again";
    case ENOTTY:
    case EINVAL:
      return device + " is not a serial line, or does not take " + std::to_string(rate) + " baud";
    default: return device + ": " + std::strerror(error);
  }
}
}  // namespace

std::string serialOpenFailure(int port) { return isValidPort(port) ? openFailure[port] : ""; }

bool isValidPort(int port) { return port >= 1 && port <= kPorts; }

int normaliseBaud(int b) {
  switch (b) {
    case 14:
    case 144:
    case 14400: return 14400;
    case 19:
    case 192:
    case 19200: return 19200;
    case 38:
    case 384:
    case 38400: return 38400;
    case 57:
    case 58:
    case 576:
    case 57600: return 57600;
    case 96:
    case 9600: return 9600;
    case 115:
    case 1152:
    case 115200: return 115200;
    default: break;
  }
  long long r = b;
  if (r < 1000) r *= 1000;
  if (r > 86400) return 115200;
  if (r > 48000) return 57600;
  if (r > 28800) return 38400;
  if (r > 16800) return 19200;
  if (r > 12000) return 14400;
  return 9600;
}

// the sampling thread may reopen a port while a test or tool renames it
static std::mutex deviceNameMutex;

void setSerialDeviceName(int port, const std::string& path) {
  std::lock_guard<std::mutex> lock(deviceNameMutex);
  if (isValidPort(port)) deviceOverride[port] = path;
}

std::string serialDeviceName(int port) {
  if (!isValidPort(port)) return {};
  {
    std::lock_guard<std::mutex> lock(deviceNameMutex);
    if (!deviceOverride[port].empty()) return deviceOverride[port];
  }
  std::string local = "COM" + std::to_string(port);
  struct stat st {};
  // lstat: a link to an unplugged adapter still names this port, it must not fall through
  if (lstat(local.c_str(), &st) == 0) return local;
  return "/dev/ttyS" + std::to_string(port - 1);
}

bool serialOpen(int port, int rate) {
  if (!isValidPort(port) || portFd[port] >= 0) return false;
  const std::string name = serialDeviceName(port);
  const auto fail = [&](int error) {
    openFailure[port] = explainOpenError(name, error, rate);
    return false;
  };
  if (rate <= 0) return fail(EINVAL);
  int fd = open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  // TIOCEXCL keeps other users out but not root; the lock holds against everyone
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    return fail(error);
  }
  ioctl(fd, TIOCEXCL);
  requestLowLatency(fd);
  if (!applyLineSettings(fd, rate)) {
    const int error = errno != 0 ? errno : EINVAL;
    closeFd(fd);
    return fail(error);
  }
  portFd[port] = fd;
  openFailure[port].clear();
  return true;
}

void serialClose(int port) {
  int fd = openFd(port);
  if (fd < 0) return;
  tcflush(fd, TCIOFLUSH);
  closeFd(fd);
  portFd[port] = -1;
}

void serialFlush(int port) {
  int fd = openFd(port);
  if (fd >= 0) tcflush(fd, TCIOFLUSH);
}

int serialReadByte(int port) {
  int fd = openFd(port);
  if (fd < 0) return -1;
  int queued = 0;
  if (ioctl(fd, FIONREAD, &queued) != 0 || queued <= 0) return -1;
  unsigned char b;
  return read(fd, &b, 1) == 1 ? b : -1;
}

int serialReadWaiting(int port, unsigned char* buffer, int count) {
  const int fd = openFd(port);
  if (fd < 0 || !buffer || count < 0) return -1;
  if (count == 0) return 0;
  ssize_t n;
  do n = read(fd, buffer, size_t(count));
  while (n < 0 && errno == EINTR);
  if (n >= 0) return int(n);
  return errno == EAGAIN ? 0 : -1;
}

int serialReadBlock(int port, unsigned char* buffer, int count, float seconds) {
  int fd = openFd(port);
  if (fd < 0 || !buffer || count <= 0) return 0;
  int limit = millisecondsOf(seconds);
  uint32_t start = tickCount();
  int got = 0;
  for (;;) {
    ssize_t n = read(fd, buffer + got, size_t(count - got));
    if (n > 0) got += int(n);
    if (got == count) break;
    if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    int left = limit - int(uint32_t(tickCount() - start));
    if (left <= 0) break;
    waitFor(fd, POLLIN, left);
  }
  return got;
}

bool serialWriteByte(int port, int byte) {
  int fd = openFd(port);
  if (fd < 0) return false;
  unsigned char b = static_cast<unsigned char>(byte);
  return writeAll(fd, &b, 1);
}

bool serialWriteString(int port, const char* text) {
  int fd = openFd(port);
  if (fd < 0 || !text) return false;
  int waiting = 0;
  if (ioctl(fd, TIOCOUTQ, &waiting) != 0) return false;
  size_t len = std::strlen(text);
  if (len >= size_t(kQueueSize - (waiting < kQueueSize ? waiting : kQueueSize))) return false;
  return writeAll(fd, reinterpret_cast<const unsigned char*>(text), len);
}

bool serialIsOpen(int port) { return openFd(port) >= 0; }

bool serialHungUp(int port) {
  const int fd = openFd(port);
  if (fd < 0) return true;
  pollfd p{fd, 0, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

bool serialWaitReadable(int port, int milliseconds) {
  int fd = openFd(port);
  return fd >= 0 && waitFor(fd, POLLIN, milliseconds);
}

int millisecondsOf(float seconds) {
  // in double: 0.015f lies just below 0.015 and must give 14, as float arithmetic would not
  double ms = std::trunc(double(seconds) * 1000.0);
  if (!(ms > 0)) return 0;  // negative and NaN durations are no time at all
  return ms > 2147483647.0 ? 2147483647 : int(ms);
}

void setTimeout(int port, float seconds) {
  if (isValidPort(port)) timeoutMs[port] = millisecondsOf(seconds);
}

void startTimer(int port) {
  if (isValidPort(port)) timerStart[port] = tickCount();
}

bool timerExpired(int port) {
  if (!isValidPort(port)) return true;
  return uint32_t(tickCount() - timerStart[port]) > uint32_t(timeoutMs[port]);
}

int timerRemaining(int port) {
  if (!isValidPort(port)) return 0;
  uint32_t elapsed = tickCount() - timerStart[port];
  uint32_t limit = uint32_t(timeoutMs[port]);
  return elapsed > limit ? 0 : int(limit - elapsed) + 1;
}

void pause(float seconds) {
  uint32_t d = uint32_t(millisecondsOf(seconds));
  if (d == 0) d = 1;
  const uint32_t start = tickCount();
  for (uint32_t gone; (gone = uint32_t(tickCount() - start)) < d;) {
    // naps of at most a millisecond keep the pause as exact as the counter, whatever
    // source drives it
    timespec nap{0, long(std::min<uint32_t>(d - gone, 1)) * 1000000L};
    nanosleep(&nap, nullptr);
  }
}
