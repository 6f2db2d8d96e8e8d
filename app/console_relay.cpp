/*
 * Routes the start-up prompts' console traffic through two stream buffers: OutputBuffer sends what
 * prompts write both to the echo stream and into the kept question text, and InputBuffer reads the
 * descriptor while polling a pipe that callOff writes to. Both report through printed, and
 * InputBuffer brackets each blocking read with setWaiting. Each of those calls bumps version and
 * calls wake, so the window knows to fetch question() again. question() splits the kept text into
 * lines only while a prompt waits.
 */
#include "app/console_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <streambuf>

class ConsoleRelay::InputBuffer : public std::streambuf {
 public:
  InputBuffer(int fd, ConsoleRelay& relay) : fd_(fd), relay_(relay) {
    // If pipe2 fails, both ends stay -1 and readOrCallOff polls the descriptor alone, so callOff
    // then only sets ended_ and a blocked wait ends only when input or a signal arrives.
    if (pipe2(callOff_, O_NONBLOCK | O_CLOEXEC) != 0) callOff_[0] = callOff_[1] = -1;
  }
  ~InputBuffer() override {
    for (int fd : callOff_)
      if (fd >= 0) close(fd);
  }
  void callOff() {
    ended_ = true;
    const char byte = 1;
    // One byte makes the read end readable, which wakes a poll blocked on another thread.
    if (callOff_[1] >= 0 && write(callOff_[1], &byte, 1) < 0) {
    }  // a full pipe has been called off already
  }

 protected:
  int_type underflow() override {
    // Bytes already read are handed out before ended_ is checked, so an answer read before the
    // call-off is still delivered.
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (ended_) return traits_type::eof();
    // Waiting is true only across the blocking read, so question() is empty except while a prompt
    // actually waits.
    relay_.setWaiting(true);
    const ssize_t n = readOrCallOff();
    // the console echoes what the operator typed after the question: so does the window
    if (n > 0) relay_.printed(buffer_, std::size_t(n), false);
    relay_.setWaiting(false);
    if (n <= 0) return traits_type::eof();
    setg(buffer_, buffer_, buffer_ + n);
    return traits_type::to_int_type(*gptr());
  }

 private:
  // what the operator typed; 0 at the end of input or when called off
  ssize_t readOrCallOff() {
    for (;;) {
      pollfd fds[2] = {{fd_, POLLIN, 0}, {callOff_[0], POLLIN, 0}};
      // A timeout of -1 makes poll wait with no limit until the descriptor or the call-off pipe is
      // ready.
      if (poll(fds, callOff_[0] >= 0 ? 2 : 1, -1) < 0) {
        if (errno == EINTR) continue;  // a stop signal: the window's thread decides
        return 0;
      }
      // A call-off wins even when input is ready at the same moment.
      if (ended_ || fds[1].revents) return 0;
      if (!fds[0].revents) continue;
      const ssize_t n = read(fd_, buffer_, sizeof buffer_);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      // End of input or a read error latches ended_, so later underflows return eof without
      // polling again.
      if (n <= 0) ended_ = true;
      return n < 0 ? 0 : n;
    }
  }

  int fd_;
  ConsoleRelay& relay_;
  int callOff_[2] = {-1, -1};
  std::atomic<bool> ended_{false};
  char buffer_[256];
};

class ConsoleRelay::OutputBuffer : public std::streambuf {
 public:
  OutputBuffer(std::ostream& echo, ConsoleRelay& relay) : echo_(echo), relay_(relay) {}

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    echo_.write(s, n);
    relay_.printed(s, std::size_t(n), true);
    return n;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }
  int sync() override { return echo_.flush() ? 0 : -1; }

 private:
  std::ostream& echo_;
  ConsoleRelay& relay_;
};

ConsoleRelay::ConsoleRelay(int inputFd, std::ostream& echo, std::function<void()> wake)
    : wake_(std::move(wake)),
      inBuffer_(std::make_unique<InputBuffer>(inputFd, *this)),
      outBuffer_(std::make_unique<OutputBuffer>(echo, *this)),
      in_(inBuffer_.get()),
      out_(outBuffer_.get()) {}

ConsoleRelay::~ConsoleRelay() = default;

void ConsoleRelay::callOff() { inBuffer_->callOff(); }

void ConsoleRelay::printed(const char* text, std::size_t n, bool fromPrompt) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // every prompt begins with its heading, printed after an empty line: what came
    // before it belongs to an earlier question
    if (fromPrompt && n > 0 && text[0] == '\n') asked_.clear();
    // Example: a prompt writes "\nPort:\n" and the earlier text is dropped; the operator then
    // types "2\n", and asked_ holds "\nPort:\n2\n".
    asked_.append(text, n);
  }
  // The count goes up after the lock is released, so wake never runs while mutex_ is held.
  ++version_;
  if (wake_) wake_();
}

void ConsoleRelay::setWaiting(bool waiting) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_ = waiting;
  }
  ++version_;
  if (wake_) wake_();
}

std::vector<std::string> ConsoleRelay::question() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> lines;
  if (!waiting_) return lines;
  std::size_t from = 0;
  // Empty lines are skipped: "\nPort:\n> " gives "Port:" and "> ".
  while (from < asked_.size()) {
    std::size_t end = asked_.find('\n', from);
    if (end == std::string::npos) end = asked_.size();
    if (end > from) lines.push_back(asked_.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}
