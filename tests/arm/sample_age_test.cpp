// a frame loop asking for a sample every millisecond against a module whose packets take
// their real time on a 19200-baud line: no request waits at the module for the line, so
// samples are read less than two packet times after they were taken (judged only on a
// machine not too busy to run the loop at its rate).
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
  // the most requests still waiting for their packets when another one arrived
  int maxWaiting() const { return maxWaiting_; }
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
      for (ssize_t i = 0; i < n; ++i) {
        if (buf[i] != 0x03) continue;
        maxWaiting_ = std::max(maxWaiting_.load(), int(requests.size()));
        requests.push_back(nowNs());
      }
    }
  }

  PtyPeer& peer_;
  std::atomic<bool> stop_{false};
  std::atomic<int> maxWaiting_{0};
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

  // a sample's age when the frame loop reads it: the time its request waited for the line
  // plus the packet's time on it, then the time from the packet's arrival to the frame that
  // read it. the first part is set by how many requests the host lets queue up; the second
  // by the frame rate, and by how busy the machine is. the simulated line's own lateness in
  // writing is left out.
  std::vector<long> ages;
  int timeouts = 0, lateFrames = 0, maxWaiting = 0;
  s.link.onPacketTimeout = [&](HciLink& l, HciStatus st) {
    ++timeouts;  // only a machine too busy to run the simulated line in time gets here
    resetPacketState(l);
    return st;
  };
  {
    LineRateModule module(peer);
    const long start = nowNs();
    for (int frame = 0; frame < 1000; ++frame) {
      if (nowNs() > start + frame * 1000000L + 1000000L) ++lateFrames;
      requestSample(s);
      if (readSample(s) == HciStatus::ok) {
        const LineRateModule::Sample m = module.sample(s.link.encoder[0]);
        if (m.taken < 0) {
          ADD_FAILURE() << "unknown sample " << s.link.encoder[0];
          continue;
        }
        ages.push_back((m.lineEnd - m.taken) + (nowNs() - m.written));
      }
      sleepUntil(start + (frame + 1) * 1000000L);
    }
    maxWaiting = module.maxWaiting();
  }
  serialClose(1);
  setSerialDeviceName(1, "");

  // a request is sent only when none is on its way. after a time-out the host asks again,
  // and a packet that was only late (not lost) then stays one extra on its way
  EXPECT_LE(maxWaiting, timeouts);
  ASSERT_GT(ages.size(), 10u);  // the line carries about 137 packets a second
  std::sort(ages.begin(), ages.end());
  const long p95 = ages[ages.size() * 95 / 100], oldest = ages.back();
  std::printf(
      "%zu samples, %d time-outs, %d late frames; age p95 %ld us, oldest %ld us; "
      "packet %ld us\n",
      ages.size(), timeouts, lateFrames, p95 / 1000, oldest / 1000, kPacketNs / 1000);
  // the ages in wall time mean something only when the loop kept its 1 kHz schedule
  if (lateFrames > 50) GTEST_SKIP() << "machine too busy for a 1 kHz loop: sample ages not judged";
  EXPECT_LT(p95, 2 * kPacketNs);
  // a loop that never fell behind must have had every sample fresh
  if (lateFrames == 0 && timeouts == 0) {
    EXPECT_LT(oldest, 2 * kPacketNs);
  }
}
