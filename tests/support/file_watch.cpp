#include "tests/support/file_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {
bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

long long nowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// the deepest folder of path that exists now ("." for a relative path without one)
std::string nearestFolder(const std::string& path) {
  std::string dir = path;
  for (;;) {
    const size_t slash = dir.find_last_of('/');
    if (slash == std::string::npos) return ".";
    dir = slash == 0 ? "/" : dir.substr(0, slash);
    if (exists(dir) || dir == "/") return dir;
  }
}

// waits for the watch's next events and takes them all; false once the deadline passes
bool nextEvents(int fd, long long deadline) {
  const long long left = deadline - nowMs();
  if (left <= 0) return false;
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, int(left)) <= 0) return false;
  char events[4096];
  while (read(fd, events, sizeof events) > 0) {
  }
  return true;
}
}  // namespace

bool waitForFile(const std::string& path, int timeoutMs) {
  const long long deadline = nowMs() + timeoutMs;
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return false;
  bool found = false;
  for (;;) {
    // watch first, then look, so a file created in between is not missed
    const int wd = inotify_add_watch(fd, nearestFolder(path).c_str(),
                                     IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE);
    if (exists(path)) {
      found = true;
      break;
    }
    if (wd < 0 || !nextEvents(fd, deadline)) break;
    inotify_rm_watch(fd, wd);
  }
  close(fd);
  return found;
}

namespace {
int occurrences(const std::string& path, const std::string& text) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  const std::string s = all.str();
  int n = 0;
  for (size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + text.size())) ++n;
  return n;
}
}  // namespace

bool waitForText(const std::string& path, const std::string& text, int times, int timeoutMs) {
  const long long deadline = nowMs() + timeoutMs;
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return false;
  // watch first, then look, so text written in between is not missed
  const int wd = inotify_add_watch(fd, path.c_str(), IN_MODIFY);
  bool found = false;
  for (;;) {
    if (occurrences(path, text) >= times) {
      found = true;
      break;
    }
    if (wd < 0 || !nextEvents(fd, deadline)) break;
  }
  close(fd);
  return found;
}
