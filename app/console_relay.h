#pragma once
// the console as the start-up connection's prompts use it while the window goes on: what
// they print goes to the console and is kept, so the window can show the question while a
// prompt waits for its answer; what they read comes from a descriptor (standard input)
// through a wait that can be called off, so closing the window or a stop signal never
// waits for the operator's answer.
#include <atomic>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

class ConsoleRelay {
 public:
  // wake is called, on the prompts' thread, whenever the question on show changes
  ConsoleRelay(int inputFd, std::ostream& echo, std::function<void()> wake);
  ~ConsoleRelay();
  ConsoleRelay(const ConsoleRelay&) = delete;
  ConsoleRelay& operator=(const ConsoleRelay&) = delete;

  std::istream& in() { return in_; }
  std::ostream& out() { return out_; }

  // the input ends from now on: a prompt waiting for its answer gives up at once
  void callOff();

  // the lines of the question the console is asking, while a prompt waits for the answer;
  // empty the rest of the time
  std::vector<std::string> question() const;
  // changes whenever question() may give something else
  std::uint64_t version() const { return version_.load(); }

 private:
  class InputBuffer;
  class OutputBuffer;
  // fromPrompt: printed by a prompt (a leading empty line begins a new question); else
  // what the operator typed
  void printed(const char* text, std::size_t n, bool fromPrompt);
  void setWaiting(bool waiting);

  std::function<void()> wake_;
  mutable std::mutex mutex_;
  std::string asked_;  // printed since the last question began
  bool waiting_ = false;
  std::atomic<std::uint64_t> version_{0};
  std::unique_ptr<InputBuffer> inBuffer_;
  std::unique_ptr<OutputBuffer> outBuffer_;
  std::istream in_;
  std::ostream out_;
};
