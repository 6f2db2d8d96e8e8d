#pragma once
// the virtual arm run in-process on its own thread, on a fresh pseudo-terminal, steered
// through pipes with the same control language a user types.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>

#include "arm/arm_session.h"
#include "arm/console_prompts.h"
#include "arm/serial_port.h"
#include "tools/virtual_arm/pty_device.h"
#include "tools/virtual_arm/virtual_arm.h"

class RunningArm {
 public:
  explicit RunningArm(VirtualArmOptions options = {}) : arm_(options) {
    master_ = ptyOpen(slavePath_, slave_);
    int in[2], out[2];
    if (master_ < 0 || pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "no pseudo-terminal or pipe";
      return;
    }
    controlRead_ = in[0], controlWrite_ = in[1], replyRead_ = out[0], replyWrite_ = out[1];
    thread_ = std::thread([this] { arm_.run(master_, controlRead_, replyWrite_, stop_); });
    setSerialDeviceName(1, slavePath_);
  }
  ~RunningArm() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (int fd : {master_, slave_, controlRead_, controlWrite_, replyRead_, replyWrite_})
      if (fd >= 0) close(fd);
    setSerialDeviceName(1, "");
  }
  RunningArm(const RunningArm&) = delete;
  RunningArm& operator=(const RunningArm&) = delete;

  const std::string& slavePath() const { return slavePath_; }

  // sends a line without waiting for its result
  void send(const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(write(controlWrite_, text.data(), text.size()), ssize_t(text.size()));
  }
  // the next line the arm writes that is not an echo; "" after timeoutMs
  std::string result(int timeoutMs = 20000) {
    for (;;) {
      const std::string line = nextLine(timeoutMs);
      if (line.empty() || line.compare(0, 2, "> ") != 0) return line;
    }
  }
  // a result that may still be on its way: "" when none has come yet
  std::string resultIfReady() {
    for (;;) {
      const std::string line = nextLine(0);
      if (line.empty() || line.compare(0, 2, "> ") != 0) return line;
    }
  }
  std::string command(const std::string& line, int timeoutMs = 20000) {
    send(line);
    return result(timeoutMs);
  }

 private:
  std::string nextLine(int timeoutMs) {
    for (;;) {
      const size_t eol = buffered_.find('\n');
      if (eol != std::string::npos) {
        std::string line = buffered_.substr(0, eol);
        buffered_.erase(0, eol + 1);
        return line;
      }
      pollfd p{replyRead_, POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0) return "";
      char buf[512];
      const ssize_t n = read(replyRead_, buf, sizeof buf);
      if (n <= 0) return "";
      buffered_.append(buf, size_t(n));
    }
  }

  VirtualArm arm_;
  std::string slavePath_;
  int master_ = -1, slave_ = -1;
  int controlRead_ = -1, controlWrite_ = -1, replyRead_ = -1, replyWrite_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::string buffered_;
};

// the six numbers after "tip" in a result line: x y z
inline Point3 tipOf(const std::string& resultLine) {
  Point3 p{1e9, 1e9, 1e9};
  const size_t at = resultLine.find("tip ");
  if (at != std::string::npos) sscanf(resultLine.c_str() + at, "tip %lf %lf %lf", &p.x, &p.y, &p.z);
  return p;
}

// the digitiser's own connection (armConnectInMillimetres), made as an operator would who
// answers every console prompt with a retry; what the console says is kept from the test's
// output, and the console is the process's own again afterwards. the host's 100 ms
// time-outs are shorter than the stalls a busy build machine can give a thread, and a
// time-out while the configuration is read ends the connection without a prompt: it is
// tried again (a fault of the arm would fail every attempt), and once connected the host
// waits up to patience seconds for a packet.
inline HciStatus connectPatiently(ArmSession& s, int port, int rate, float patience = 0.5f) {
  HciStatus st = HciStatus::packetTimeout;
  std::ostringstream console;
  for (int attempt = 0; attempt < 3 && st == HciStatus::packetTimeout; ++attempt) {
    if (attempt > 0) armDisconnect(s);
    std::istringstream retries("r\nr\nr\nr\nr\nr\nr\nr\nr\nr\n");
    setConsoleStreams(&retries, &console);
    st = armConnectInMillimetres(s, port, rate);
    setConsoleStreams(nullptr, nullptr);
  }
  s.link.fastTimeout = patience;
  return st;
}
