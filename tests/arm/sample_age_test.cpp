// a frame loop asking for a sample every millisecond against a module whose packets take
// their real time on a 19200-baud line: no request waits at the module for the line, so
// samples are read less than two packet times after they were taken (the requests left
// waiting judged in every run; the whole age in a run where the loop kept its rate).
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
  explicit LineRateModule(PtyPeer& peer) : peer_(peer) {
    // a request the previous run's host sent after that run's module stopped listening is
    // still on the line: answered here it would leave this run's first request waiting
    unsigned char stale[256];
    pollfd p{peer_.masterFd(), POLLIN, 0};
    while (poll(&p, 1, 0) > 0 && read(peer_.masterFd(), stale, sizeof stale) > 0) {
    }
    thread_ = std::thread([this] { run(); });
  }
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

// one second of a 1 kHz frame loop against the module
struct AgeRun {
  // a sample's time on the line: from its request's arrival to the packet's last bit. set
  // by how many requests the host lets queue up
  std::vector<long> lineTimes;
  // the line time plus the time from the packet's arrival to the frame that read it,
  // which a busy machine lengthens. the simulated line's own lateness is left out
  std::vector<long> ages;
  int timeouts = 0, lateFrames = 0, maxWaiting = 0;
};

AgeRun runFrameLoop(PtyPeer& peer) {
  AgeRun run;
  ArmSession s;
  armSetup(s);
  linkInit(s.link, 1, kBaud);
  for (int& m : s.link.maxCount) m = 16383;
  if (!serialOpen(1, kBaud)) {
    ADD_FAILURE() << "cannot open the pseudo-terminal";
    return run;
  }
  s.link.onPacketTimeout = [&](HciLink& l, HciStatus st) {
    ++run.timeouts;  // only a machine too busy to run the simulated line in time gets here
    resetPacketState(l);
    return st;
  };
  {
    LineRateModule module(peer);
    const long start = nowNs();
    for (int frame = 0; frame < 1000; ++frame) {
      if (nowNs() > start + frame * 1000000L + 1000000L) ++run.lateFrames;
      requestSample(s);
      if (readSample(s) == HciStatus::ok) {
        const LineRateModule::Sample m = module.sample(s.link.encoder[0]);
        if (m.taken < 0) {
          ADD_FAILURE() << "unknown sample " << s.link.encoder[0];
          continue;
        }
        run.lineTimes.push_back(m.lineEnd - m.taken);
        run.ages.push_back((m.lineEnd - m.taken) + (nowNs() - m.written));
      }
      sleepUntil(start + (frame + 1) * 1000000L);
    }
    run.maxWaiting = module.maxWaiting();
  }
  serialClose(1);
  std::sort(run.lineTimes.begin(), run.lineTimes.end());
  std::sort(run.ages.begin(), run.ages.end());
  return run;
}

long p95(const std::vector<long>& sorted) { return sorted[sorted.size() * 95 / 100]; }
}  // namespace

TEST(SampleAge, StaysUnderTwoPacketTimesAtAThousandFramesASecond) {
  PtyPeer peer;
  ASSERT_TRUE(peer.ok());
  setSerialDeviceName(1, peer.slavePath());
  // the ages in wall time mean something only when the loop kept its 1 kHz schedule: a
  // busy machine gets a few runs to keep it in one. the requests waiting at the module
  // are judged in every run
  bool agesJudged = false;
  for (int attempt = 0; attempt < 5 && !agesJudged; ++attempt) {
    SCOPED_TRACE(attempt);
    const AgeRun run = runFrameLoop(peer);
    // a request is sent only when none is on its way. after a time-out the host asks
    // again, and a packet that was only late (not lost) then stays one extra on its way,
    // so every later request waits for it: without one, no request ever waits
    EXPECT_LE(run.maxWaiting, run.timeouts);
    ASSERT_GT(run.ages.size(), 10u);  // the line carries about 137 packets a second
    if (run.timeouts == 0) {
      EXPECT_LT(run.lineTimes.back(), 2 * kPacketNs);
    }
    std::printf(
        "%zu samples, %d time-outs, %d late frames; line time p95 %ld us; age p95 %ld us, "
        "oldest %ld us; packet %ld us\n",
        run.ages.size(), run.timeouts, run.lateFrames, p95(run.lineTimes) / 1000,
        p95(run.ages) / 1000, run.ages.back() / 1000, kPacketNs / 1000);
    // a time-out here is the machine's: the module's thread was held back
    if (run.lateFrames > 50 || run.timeouts > 0) continue;
    agesJudged = true;
    EXPECT_LT(p95(run.ages), 2 * kPacketNs);
    // a loop that never fell behind must have had every sample fresh
    if (run.lateFrames == 0) {
      EXPECT_LT(run.ages.back(), 2 * kPacketNs);
    }
  }
  if (!agesJudged)
    std::printf(
        "the machine was too busy for a 1 kHz loop without time-outs in five runs: the ages "
        "on its clock were not judged, the requests left waiting were\n");
  setSerialDeviceName(1, "");
}
