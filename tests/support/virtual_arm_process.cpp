#include "tests/support/virtual_arm_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "tests/support/gui_session.h"

VirtualArmProcess::VirtualArmProcess(const std::string& linkDir) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    const std::string binary = builtBinary("virtual-arm");
    execl(binary.c_str(), binary.c_str(), "--link", linkDir.c_str(), (char*)nullptr);
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  control_ = in[1];
  replies_ = out[0];
  devicePath_ = readLine();  // printed once COM1 is linked
}

VirtualArmProcess::~VirtualArmProcess() {
  if (control_ >= 0) close(control_);  // end of input; quit is sent by the test
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (replies_ >= 0) close(replies_);
}

std::string VirtualArmProcess::command(const std::string& line) {
  const std::string text = line + "\n";
  if (write(control_, text.data(), text.size()) != ssize_t(text.size())) return "error: write";
  for (;;) {
    const std::string reply = readLine();
    if (reply.empty() || reply.rfind("ok", 0) == 0 || reply.rfind("error", 0) == 0) return reply;
  }
}

bool VirtualArmProcess::tipOf(const std::string& reply, Point3& tip) {
  std::istringstream in(reply);
  std::string ok, word;
  return bool(in >> ok >> word >> tip.x >> tip.y >> tip.z) && word == "tip";
}

std::string VirtualArmProcess::readLine() {
  std::string line;
  char c;
  for (;;) {
    pollfd p{replies_, POLLIN, 0};
    if (poll(&p, 1, kReplyTimeoutMs) <= 0 || read(replies_, &c, 1) != 1) return line;
    if (c == '\n') return line;
    line += c;
  }
}

Point3 armToModel(Point3 a) { return {a.x, a.z, -a.y}; }

bool holdButton(VirtualArmProcess& arm, int button) {
  const std::string b = std::to_string(button);
  return arm.command("press " + b) == "ok buttons " + b && arm.command("wait 4") == "ok waited 4" &&
         arm.command("release " + b) == "ok buttons 0" && arm.command("wait 4") == "ok waited 4";
}
