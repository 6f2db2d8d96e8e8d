#include "arm/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

// the whole file when it is a regular one of sensible size; "" and the reason otherwise.
// opened without waiting (a FIFO with no writer would block the open for ever) and never
// as the controlling terminal
bool readSettingsFile(const char* path, long maxBytes, std::string& text, std::string& refused) {
  int fd;
  do fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno != ENOENT) refused = std::strerror(errno);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    refused = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    refused = std::string(kindOf(st.st_mode)) + ", not a settings file";
  } else if (st.st_size > maxBytes) {
    refused = std::to_string(static_cast<long long>(st.st_size)) +
              " bytes, more than a settings file holds";
  }
  // a file that grew since the look at its size is refused too
  char buffer[4096];
  while (refused.empty()) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) refused = std::strerror(errno);
    if (n <= 0) break;
    text.append(buffer, size_t(n));
    if (long(text.size()) > maxBytes) refused = "more than a settings file holds";
  }
  close(fd);
  if (!refused.empty()) text.clear();
  return refused.empty();
}
