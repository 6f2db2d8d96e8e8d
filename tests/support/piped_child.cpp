/*
 * Forks a program with both pipes set up, then writes lines to its input and reads its output byte
 * by byte with a time-out. The destructor closes the input first, so a child reading to end of
 * file can stop. It kills the child only if no wait has stored its status.
 */
#include "tests/support/piped_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

PipedChild::PipedChild(const std::vector<std::string>& argv) {
  int in[2], out[2];
  // O_CLOEXEC keeps the unused pipe ends out of the executed program; the copies dup2 makes on 0
  // and 1 do not carry the flag.
  if (argv.empty() || pipe2(in, O_CLOEXEC) != 0) return;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    execv(args[0], args.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  toChild_ = in[1];
  fromChild_ = out[0];
}

PipedChild::~PipedChild() {
  if (toChild_ >= 0) close(toChild_);
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (fromChild_ >= 0) close(fromChild_);
}

bool PipedChild::send(const std::string& line) {
  const std::string text = line + "\n";
  return toChild_ >= 0 && write(toChild_, text.data(), text.size()) == ssize_t(text.size());
}

std::string PipedChild::line(int timeoutMs) {
  std::string s;
  char c;
  pollfd p{fromChild_, POLLIN, 0};
  while (poll(&p, 1, timeoutMs) > 0 && read(fromChild_, &c, 1) == 1 && c != '\n') s += c;
  return s;
}

int PipedChild::wait() {
  if (status_ >= 0 || pid_ <= 0) return status_;
  int st = 0;
  if (waitpid(pid_, &st, 0) != pid_) return -1;
  status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return status_;
}
