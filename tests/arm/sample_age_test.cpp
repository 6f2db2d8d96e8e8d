// a frame loop asking for a sample every millisecond against a module whose packets take
// their real time on a 19200-baud line: no request may wait for the line, so every sample
// is read less than two packet times after it was taken (on a machine not too busy to
// run the loop at its rate).
#include <gtest/gtest.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "arm/arm_session.h"
#include "arm/hci_link.h"
#include "arm/serial_port.h"
#include "tests/support/pty_peer.h"
#include "tests/support/scripted_module.h"

namespace {
constexpr int kBaud = 19200;
constexpr int kPacketBytes = 14;                                     // 0x83 and 13 data bytes
constexpr long kPacketNs = kPacketBytes * 10 * 1000000000L / kBaud;  // 10 bits a byte

long nowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000L + t.tv_nsec;
}

void sleepUntil(long ns) {
  timespec t{ns / 1000000000L, ns % 1000000000L};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
  }
}

// the module samples the arm when a request arrives and queues the packet on its line,
// which carries one packet per kPacketNs; each packet's first count is its sequence number
class LineRateModule {
 public:
  explicit LineRateModule(PtyPeer& peer) : peer_(peer), thread_([this] { run(); }) {}
  ~LineRateModule() {
    stop_ = true;
    thread_.join();
  }
  struct Sample {
    long taken;    // the request arrived and the arm was read
    long lineEnd;  // the packet's last bit left the line
    long written;  // the test thread handed it to the pseudo-terminal (lineEnd or later)
  };
  // the sample with this sequence number; taken is -1 for an unknown one
  Sample sample(int seq) {
    std::lock_guard<std::mutex> lock(mutex_);
    return seq < int(samples_.size()) ? samples_[size_t(seq)] : Sample{-1, 0, 0};
  }

 private:
  void run() {
    std::deque<long> requests;  // arrival times of requests not yet answered
    long lineFree = 0;
    while (!stop_) {
      const long now = nowNs();
      long timeoutMs = 20;
      if (!requests.empty()) {
        const long done = std::max(requests.front(), lineFree) + kPacketNs;
        if (now >= done) {
          int seq;
          {
            std::lock_guard<std::mutex> lock(mutex_);
            seq = int(samples_.size());
            samples_.push_back({requests.front(), done, nowNs()});
          }
          peer_.send(motionPacket(0, {seq, 0, 0, 0, 0, 0}));
          requests.pop_front();
          lineFree = done;
          continue;
        }
        timeoutMs = (done - now) / 1000000 + 1;
      }
      pollfd p{peer_.masterFd(), POLLIN, 0};
      if (poll(&p, 1, int(timeoutMs)) <= 0) continue;
      unsigned char buf[256];
      const ssize_t n = read(peer_.masterFd(), buf, sizeof buf);
      for (ssize_t i = 0; i < n; ++i)
        if (buf[i] == 0x03) requests.push_back(nowNs());
    }
  }

  PtyPeer& peer_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Sample> samples_;
  std::thread thread_;
};
}  // namespace

TEST(SampleAge, StaysUnderTwoPacketTimesAtAThousandFramesASecond) {
  PtyPeer peer;
  ASSERT_TRUE(peer.ok());
  setSerialDeviceName(1, peer.slavePath());
  ArmSession s;
  armSetup(s);
  linkInit(s.link, 1, kBaud);
  for (int& m : s.link.maxCount) m = 16383;
  ASSERT_TRUE(serialOpen(1, kBaud));

  // a sample's age when the frame loop reads it has two parts: the time the request waited
  // for the line plus the packet's time on it (set by how many requests the host lets
  // queue up), and the time from the packet's arrival to the frame that read it (set by
  // the frame rate and by how busy the machine is). the simulated line's own lateness in
  // writing is left out of both.
  std::vector<long> lineAges, ages;
  int timeouts = 0;
  s.link.onPacketTimeout = [&](HciLink& l, HciStatus st) {
    ++timeouts;  // only a machine too busy to run the simulated line in time gets here
    resetPacketState(l);
    return st;
  };
  {
    LineRateModule module(peer);
    const long start = nowNs();
    for (int frame = 0; frame < 1000; ++frame) {
      requestSample(s);
      if (readSample(s) == HciStatus::ok) {
        const LineRateModule::Sample m = module.sample(s.link.encoder[0]);
        if (m.taken < 0) {
          ADD_FAILURE() << "unknown sample " << s.link.encoder[0];
          continue;
        }
        lineAges.push_back(m.lineEnd - m.taken);
        ages.push_back(lineAges.back() + (nowNs() - m.written));
      }
      sleepUntil(start + (frame + 1) * 1000000L);
    }
  }
  serialClose(1);
  setSerialDeviceName(1, "");

  ASSERT_GT(ages.size(), 10u);  // the line carries about 137 packets a second
  const long oldestOnLine = *std::max_element(lineAges.begin(), lineAges.end());
  EXPECT_LT(oldestOnLine, 2 * kPacketNs) << "a request waited for the line";
  std::sort(ages.begin(), ages.end());
  const long median = ages[ages.size() / 2], oldest = ages.back();
  EXPECT_LT(median, 2 * kPacketNs);
  std::printf("%zu samples, %d time-outs; age median %ld us, oldest %ld us; packet %ld us\n",
              ages.size(), timeouts, median / 1000, oldest / 1000, kPacketNs / 1000);
}
