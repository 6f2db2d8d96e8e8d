/*
 * Stands in for the device at the far end of a serial line: the program under test opens the slave
 * path while the test reads and writes the master. Reads are either direct (receive, receiveUntil,
 * drain) or, while the script thread runs, taken by runScript, which appends them to received_ and
 * fires the rules set with onReceive. mutex_ guards received_ and the match position, seen_ wakes
 * waitForReceived, and sendMutex_ keeps replies from the thread and from the test from
 * interleaving. onReceive touches rules_ without a lock, so rules are added before startScript.
 */
#include "tests/support/pty_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

void makeRaw(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return;
  cfmakeraw(&t);
  // VMIN 1 with VTIME 0 makes a read return as soon as one byte is there.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &t);
}

long long nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// one read of what is waiting, after waiting at most ms for it; empty on time-out
std::string readSome(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  // A negative time left becomes 0, a poll that only checks, so a passed deadline ends the
  // callers' loops instead of blocking for ever.
  if (poll(&p, 1, ms < 0 ? 0 : ms) <= 0 || !(p.revents & POLLIN)) return {};
  char buf[512];
  ssize_t n = read(fd, buf, sizeof buf);
  return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

}  // namespace

PtyPeer::PtyPeer() {
  char name[256] = {};
  // On failure both descriptors are -1 and slavePath_ stays empty, and startScript then does
  // nothing.
  if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
    master_ = slave_ = -1;
    return;
  }
  // Raw mode on both ends keeps line editing, echo and newline translation from changing bytes in
  // either direction.
  makeRaw(slave_);
  makeRaw(master_);
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  slavePath_ = name;
}

PtyPeer::~PtyPeer() {
  stopScript();
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

bool PtyPeer::send(const std::string& bytes) {
  std::lock_guard<std::mutex> lock(sendMutex_);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    // An interrupted write is retried. A zero or failed write ends with false, perhaps after part
    // of the bytes went out.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

std::string PtyPeer::receive(size_t count, int timeoutMs) {
  std::string out;
  long long end = nowMs() + timeoutMs;
  while (out.size() < count) {
    // Each read waits only for the time left to the shared deadline. The loop stops once count
    // bytes are in or none come, and it can return more than count because readSome takes up to
    // 512 bytes at once.
    std::string part = readSome(master_, int(end - nowMs()));
    if (part.empty()) break;
    out += part;
  }
  return out;
}

std::string PtyPeer::receiveUntil(const std::string& pattern, int timeoutMs, bool* found) {
  std::string out;
  long long end = nowMs() + timeoutMs;
  for (;;) {
    size_t at = out.find(pattern);
    if (at != std::string::npos) {
      // hand back any bytes after the pattern too: nothing read is lost from the result
      if (found) *found = true;
      return out;
    }
    std::string part = readSome(master_, int(end - nowMs()));
    if (part.empty()) break;
    out += part;
  }
  if (found) *found = false;
  return out;
}

std::string PtyPeer::drain() {
  std::string out, part;
  while (!(part = readSome(master_, 0)).empty()) out += part;
  return out;
}

void PtyPeer::onReceive(const std::string& when, const std::string& answer, int times) {
  onReceive(when, Action([answer](PtyPeer& p) { p.send(answer); }), times);
}

void PtyPeer::onReceive(const std::string& when, Action action, int times) {
  // runScript counts times down once per match: 0 disables the rule, and a negative value never
  // reaches 0, so that rule fires every time.
  rules_.push_back(Rule{when, std::move(action), times});
}

void PtyPeer::startScript() {
  // A second start while the thread runs, or a peer without a pty, is ignored.
  if (thread_.joinable() || master_ < 0) return;
  stop_ = false;
  thread_ = std::thread([this] { runScript(); });
}

void PtyPeer::stopScript() {
  stop_ = true;
  if (!thread_.joinable()) return;
  thread_.join();
  // bytes that came in as the thread stopped still count as received (no rules run)
  std::string rest = drain();
  std::lock_guard<std::mutex> lock(mutex_);
  received_ += rest;
}

std::string PtyPeer::received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

bool PtyPeer::waitForReceived(const std::string& pattern, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate is checked under the lock first, so a pattern already received gives true at
  // once; runScript notifies after each read.
  return seen_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                        [&] { return received_.find(pattern) != std::string::npos; });
}

void PtyPeer::runScript() {
  while (!stop_) {
    std::string part = readSome(master_, 20);  // short, so a stop request is seen soon
    if (part.empty()) continue;
    std::vector<Action*> due;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      received_ += part;
      // take matches in stream order; a rule's bytes are consumed by its match
      for (;;) {
        size_t best = std::string::npos;
        Rule* hit = nullptr;
        for (Rule& r : rules_) {
          if (r.times == 0 || r.when.empty()) continue;
          // Searching from matchedUpTo_ keeps a match from firing twice and lets the earliest
          // match across all rules go first. Example: with rules AB and B and AB received, AB at 0
          // wins and the search resumes at 2, so B does not fire.
          size_t at = received_.find(r.when, matchedUpTo_);
          if (at < best) best = at, hit = &r;
        }
        if (!hit) break;
        matchedUpTo_ = best + hit->when.size();
        if (hit->times > 0) --hit->times;
        due.push_back(&hit->action);
      }
    }
    seen_.notify_all();
    // The actions run after the lock is released, so one that calls received does not deadlock on
    // mutex_.
    for (Action* a : due) (*a)(*this);
  }
}
