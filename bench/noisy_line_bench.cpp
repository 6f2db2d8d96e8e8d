// what a noisy line costs the sampling thread: the motion packets a second the arm sends
// to the window's sampler while it damages 1 % of the bytes (one bit flipped), beside the
// same sampler on the same arm with a clean line, in turns in the same run (the floor). the
// arm answers each request and is paced at its line's rate (about 135 packets/s at 19200
// baud, 780 at 115200), so a damaged packet that costs more than itself (a wait for a
// time-out, a late request) shows as fewer packets a second. the good samples that reach
// the window's side are counted too: the packets less the damaged ones the reader could
// tell, which a flipped bit costs whatever the reader does.
//   noisy_line_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "arm/arm_sampler.h"
#include "arm/arm_session.h"
#include "arm/serial_port.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_arm_process.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr int kPort = 1;
// the clean and the noisy line take turns, about a second each, so that a machine whose
// load changes during the run weighs on both alike
constexpr int kRounds = 10;
// the bits of one 14-byte motion packet with its start and stop bits: a second's worth of
// packets at the line's rate
constexpr int kBitsPerPacket = 14 * 10;

// the window's side: sleeps until the sampler wakes it, as the window loop does, and counts
// the samples it takes
class Window {
 public:
  explicit Window(ArmSampler& sampler) : sampler_(sampler) {
    if (pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
  }
  ~Window() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    close(wake_[0]);
    close(wake_[1]);
  }
  bool ready() const { return wake_[0] >= 0; }
  void wake() {
    const char b = 1;
    if (write(wake_[1], &b, 1) < 0) {
    }
  }
  void start() {
    thread_ = std::thread([this] {
      std::vector<ArmSample> samples;
      while (!stop_) {
        pollfd p{wake_[0], POLLIN, 0};
        poll(&p, 1, 50);
        char buf[64];
        while (read(wake_[0], buf, sizeof buf) > 0) {
        }
        samples.clear();
        sampler_.takeSamples(samples);
        taken_ += long(samples.size());
      }
    });
  }
  long taken() const { return taken_; }

 private:
  ArmSampler& sampler_;
  int wake_[2];
  std::atomic<bool> stop_{false};
  std::atomic<long> taken_{0};
  std::thread thread_;
};

struct Interval {
  double seconds = 0;
  long packets = 0;  // the motion packets the arm sent: every answer to a request
  long samples = 0;  // the good ones, which reached the window as samples
};

// the time the arm takes to send `packets` more motion packets, and the samples taken
// meanwhile: a reader that asked late after a damaged packet makes the arm send fewer
Interval interval(VirtualArmProcess& arm, const Window& window, long packets) {
  const long before = window.taken();
  const auto begin = Clock::now();
  if (arm.command("wait " + std::to_string(packets)) != "ok waited " + std::to_string(packets))
    return {};
  Interval i;
  i.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  i.packets = packets;
  i.samples = window.taken() - before;
  return i;
}

// baud, percent: the packets a second the arm sends and the samples the window's side takes,
// on the clean line (the floor) and with that share of the bytes damaged, in turns
void BM_SampleRateOnANoisyLine(benchmark::State& state) {
  const int baud = int(state.range(0));
  const int percent = int(state.range(1));
  TempDir dir;
  ScopedChdir here(dir.path());  // no tip-offset file of anyone's
  VirtualArmProcess arm(dir.path(), std::to_string(baud));
  auto session = std::make_unique<ArmSession>();
  setSerialDeviceName(kPort, arm.devicePath());
  if (arm.devicePath().empty() || armConnectInMillimetres(*session, kPort, baud) != HciStatus::ok)
    return state.SkipWithError("no virtual arm");
  Window* window = nullptr;
  ArmSampler sampler(std::move(session), [&] { window->wake(); });
  Window w(sampler);
  window = &w;
  if (!w.ready()) return state.SkipWithError("no pipe");
  sampler.start();
  w.start();
  const long perSecond = baud / kBitsPerPacket;
  // the noise outlasts its interval by half a second at the line's rate, and the arm sends
  // as many packets again before the next clean interval, so that no damaged byte falls in
  const std::string noise =
      "fault noise " + std::to_string(percent) + " " + std::to_string(1000 + 500);
  Interval clean, noisy;
  unsigned timeouts = 0;
  const char* error = nullptr;
  for (auto _ : state) {
    for (int round = 0; round < kRounds && !error; ++round) {
      const Interval c = interval(arm, w, perSecond);
      if (arm.command(noise).rfind("ok noise on", 0) != 0) error = "the arm made no noise";
      const unsigned timeoutsBefore = sampler.timeouts();
      const Interval n = interval(arm, w, perSecond);
      timeouts += sampler.timeouts() - timeoutsBefore;
      if (c.packets == 0 || n.packets == 0) error = "the arm stopped";
      arm.command("wait " + std::to_string(perSecond));
      clean.seconds += c.seconds, clean.packets += c.packets, clean.samples += c.samples;
      noisy.seconds += n.seconds, noisy.packets += n.packets, noisy.samples += n.samples;
    }
  }
  // the sampler's thread ends before the window it wakes
  session = sampler.takeSession();
  armDisconnect(*session);
  if (error) return state.SkipWithError(error);
  const double cleanRate = double(clean.packets) / clean.seconds;
  const double noisyRate = double(noisy.packets) / noisy.seconds;
  const double cleanSamples = double(clean.samples) / clean.seconds;
  const double noisySamples = double(noisy.samples) / noisy.seconds;
  state.counters["clean_packets_per_s"] = cleanRate;
  state.counters["noisy_packets_per_s"] = noisyRate;
  state.counters["packets_ratio"] = noisyRate / cleanRate;
  state.counters["clean_samples_per_s"] = cleanSamples;
  state.counters["noisy_samples_per_s"] = noisySamples;
  state.counters["samples_ratio"] = noisySamples / cleanSamples;
  state.counters["timeouts"] = timeouts;
}
}  // namespace

BENCHMARK(BM_SampleRateOnANoisyLine)
    ->ArgsProduct({{19200, 115200}, {1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
