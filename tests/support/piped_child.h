#pragma once
// a program run with its standard input and output on pipes (standard error is the
// test's own): the test writes lines to it and reads its lines back.
#include <sys/types.h>

#include <string>
#include <vector>

class PipedChild {
 public:
  explicit PipedChild(const std::vector<std::string>& argv);
  ~PipedChild();  // ends its input; a child still running is killed
  PipedChild(const PipedChild&) = delete;
  PipedChild& operator=(const PipedChild&) = delete;

  pid_t pid() const { return pid_; }
  // writes the line and a line feed; false when the child does not take it all
  bool send(const std::string& line);
  // the next line of its output, without the line feed; "" at its end or when nothing
  // arrives for timeoutMs
  std::string line(int timeoutMs = 30000);
  // its exit status (or 128 + signal); waits for it to end
  int wait();

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  int toChild_ = -1, fromChild_ = -1;
};
