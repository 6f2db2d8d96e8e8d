// what a noisy line costs the sampling thread: the motion packets a second the arm sends
// to the window's sampler while it damages 1 % of the bytes (one bit flipped), beside the
// same sampler on the same arm with a clean line, in turns in the same run (the floor). the
// arm answers each request and is paced at its line's rate (about 135 packets/s at 19200
// baud, 780 at 115200), so a damaged packet that costs more than itself (a wait for a
// time-out, a late request) shows as fewer packets a second. the good samples that reach
// the window's side are counted too: the packets less the damaged ones the reader could
// tell, which a flipped bit costs whatever the reader does.
//
// what a noisy line stores (BM_CaptureOnANoisyLine): the virtual arm traces a muscle of
// known points, or rests with nobody pressing, while 0, 1 or 3 % of its bytes are damaged;
// the window's side runs every sample through the capture rules into a muscle, which is
// then set against the points pressed: phantom points (stored where nothing was pressed,
// or stored twice), fibres merged or split, the worst distance of a stored point from its
// pressed tip, the presses lost and those the digitiser reported as dropped. each phantom,
// each point more than 0.5 mm off, each lost press and each fibre whose end was lost is
// printed on standard error with the samples the window took around it.
//   noisy_line_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "arm/arm_sampler.h"
#include "arm/arm_session.h"
#include "arm/serial_port.h"
#include "model/capture/capture.h"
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
  // each batch of samples taken also goes to use, on the window's thread
  void start(std::function<void(const std::vector<ArmSample>&)> use = nullptr) {
    thread_ = std::thread([this, use] {
      std::vector<ArmSample> samples;
      while (!stop_) {
        pollfd p{wake_[0], POLLIN, 0};
        poll(&p, 1, 50);
        char buf[64];
        while (read(wake_[0], buf, sizeof buf) > 0) {
        }
        samples.clear();
        sampler_.takeSamples(samples);
        if (use) use(samples);
        taken_ += long(samples.size());
      }
    });
  }
  long taken() const { return taken_; }
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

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
// the traced muscle: heads of kFibresPerHead fibres of kPointsPerFibre points in a layer
// whose frame is the identity, points 6 mm apart along a fibre, fibres 4 mm apart
constexpr int kPointsPerFibre = 10;
constexpr int kFibresPerHead = 10;  // a head's trace well within a reply's time-out
// half the smallest spacing: a stored point this near a pressed tip is that press's
constexpr double kMatchMm = 2.0;
constexpr int kRestSeconds = 60;

Point3 tracedPoint(int fibre, int point) {
  return {270.0 + 6 * point, 60.0 + 4 * (fibre % 20), -40.0 + 4 * (fibre / 20)};
}

std::string pointFileText(int heads) {
  std::string t = "0\n0\n0\nnoisy\n" + std::to_string(heads) + "\n";
  char v[64];
  for (int h = 0; h < heads; ++h) {
    t += "head" + std::to_string(h + 1) + "\n1\n" + std::to_string(kFibresPerHead) +
         "\n10\n0\n0\n0\n0\n0\n0\n0\n10\n";
    for (int f = 0; f < kFibresPerHead; ++f) {
      t += std::to_string(kPointsPerFibre) + "\n";
      for (int p = 0; p < kPointsPerFibre; ++p) {
        const Point3 q = tracedPoint(h * kFibresPerHead + f, p);
        std::snprintf(v, sizeof v, "%.6f\n%.6f\n%.6f\n", q.x, q.y, q.z);
        t += v;
      }
    }
  }
  return t;
}

struct Tally {
  long pressed = 0, stored = 0, phantoms = 0, phantomEnds = 0, merged = 0, split = 0, lost = 0;
  double worst = 0;
  // the stored points (by their place, in order) that are phantoms or more than 0.5 mm off
  std::vector<long> lookAt;
};

// the stored muscle set against the presses: each stored point is the press whose tip is
// nearest, if within kMatchMm and not stored already; anything else is a phantom
Tally compare(const std::vector<Fibre>& stored, int fibres) {
  Tally t;
  t.pressed = long(fibres) * kPointsPerFibre;
  std::vector<int> claimedBy(size_t(t.pressed), -1);  // the stored fibre of each press
  std::vector<long> storedAs(size_t(t.pressed), -1);  // and its place among the stored points
  for (size_t sf = 0; sf < stored.size(); ++sf) {
    if (stored[sf].empty() && sf + 1 < stored.size()) ++t.phantomEnds;
    int lastFibre = -1;
    for (const Point3& p : stored[sf]) {
      ++t.stored;
      int best = -1;
      double bestD = 1e30;
      for (int i = 0; i < int(t.pressed); ++i) {
        const double d = length(p - tracedPoint(i / kPointsPerFibre, i % kPointsPerFibre));
        if (d < bestD) bestD = d, best = i;
      }
      if (best < 0 || bestD > kMatchMm || claimedBy[size_t(best)] >= 0) {
        // where it lies, so a phantom can be looked into
        std::fprintf(stderr,
                     "phantom in stored fibre %zu at %.3f %.3f %.3f, %.3f mm from press %d%s\n", sf,
                     p.x, p.y, p.z, bestD, best,
                     best >= 0 && claimedBy[size_t(best)] >= 0 ? " (stored already)" : "");
        ++t.phantoms;
        t.lookAt.push_back(t.stored - 1);
        continue;
      }
      claimedBy[size_t(best)] = int(sf);
      storedAs[size_t(best)] = t.stored - 1;
      t.worst = std::max(t.worst, bestD);
      if (bestD > 0.5) {
        std::fprintf(stderr, "point %ld is %.3f mm from press %d\n", t.stored - 1, bestD, best);
        t.lookAt.push_back(t.stored - 1);  // shown the same way, not counted
      }
      const int fibre = best / kPointsPerFibre;
      if (lastFibre >= 0 && fibre != lastFibre) {
        ++t.merged;  // two pressed fibres in one: the samples where the fibre's end was lost
        std::fprintf(stderr, "point %ld begins pressed fibre %d in the stored fibre before\n",
                     t.stored - 1, fibre);
        t.lookAt.push_back(t.stored - 1);
      }
      lastFibre = fibre;
    }
  }
  for (int f = 0; f < fibres; ++f) {
    int lastStored = -1;
    for (int p = 0; p < kPointsPerFibre; ++p) {
      const int at = claimedBy[size_t(f * kPointsPerFibre + p)];
      if (at < 0) {
        ++t.lost;
        // the samples after the press before it, where this one should have been
        const int i = f * kPointsPerFibre + p;
        const long before = i > 0 ? storedAs[size_t(i - 1)] : -1;
        std::fprintf(stderr, "press %d lost (after stored point %ld)\n", i, before);
        if (before >= 0) t.lookAt.push_back(before);
        continue;
      }
      if (lastStored >= 0 && at != lastStored) ++t.split;  // one pressed fibre in two
      lastStored = at;
    }
  }
  return t;
}

// baud, percent of bytes damaged, tracing (1) or at rest (0): what the capture stores
void BM_CaptureOnANoisyLine(benchmark::State& state) {
  const int baud = int(state.range(0));
  const int percent = int(state.range(1));
  const bool tracing = state.range(2) != 0;
  TempDir dir;
  ScopedChdir here(dir.path());
  // about 35 s of tracing at either rate (ten packets a press and as many a fibre end)
  const int heads = baud >= 115200 ? 24 : 4;
  const int fibres = tracing ? heads * kFibresPerHead : 0;
  std::ofstream(dir.file("traced.raw")) << pointFileText(heads);
  VirtualArmProcess arm(dir.path(), std::to_string(baud));
  auto session = std::make_unique<ArmSession>();
  setSerialDeviceName(kPort, arm.devicePath());
  if (arm.devicePath().empty() || armConnectInMillimetres(*session, kPort, baud) != HciStatus::ok)
    return state.SkipWithError("no virtual arm");
  MuscleEditor editor;
  editor.addHead();
  Capture capture;
  Window* window = nullptr;
  ArmSampler sampler(std::move(session), [&] { window->wake(); });
  Window w(sampler);
  window = &w;
  if (!w.ready()) return state.SkipWithError("no pipe");
  sampler.start();
  // every sample the window took, and which of them stored each point
  std::vector<ArmSample> taken;
  std::vector<std::size_t> storedBy;
  w.start([&](const std::vector<ArmSample>& samples) {
    for (const ArmSample& s : samples) {
      const auto before = capture.counts().points;
      capture.applySample(SampleTip::fresh, s.tip, s.buttons, editor);
      taken.push_back(s);
      if (capture.counts().points != before) storedBy.push_back(taken.size() - 1);
    }
  });
  const char* error = nullptr;
  const auto begin = Clock::now();
  for (auto _ : state) {
    if (percent > 0 &&
        arm.command("fault noise " + std::to_string(percent) + " 600000").rfind("ok noise on", 0) !=
            0)
      error = "the arm made no noise";
    for (int h = 1; tracing && h <= heads && !error; ++h)
      if (arm.command("trace " + dir.file("traced.raw") + " " + std::to_string(h))
              .rfind("ok traced", 0) != 0)
        error = "the trace failed";
    // at rest: a minute of packets, in waits shorter than a reply's time-out
    const long perSecond = baud / kBitsPerPacket;
    for (int i = 0; !tracing && i < kRestSeconds / 2 && !error; ++i)
      if (arm.command("wait " + std::to_string(2 * perSecond)).rfind("ok waited", 0) != 0)
        error = "the arm stopped";
    arm.command("wait 50");  // the last release reaches the window
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  session = sampler.takeSession();
  w.stop();
  armDisconnect(*session);
  if (error) return state.SkipWithError(error);
  const Tally t = compare(editor.muscle().heads[0].layers[0].fibres, fibres);
  // the samples around each phantom, point off, lost press or lost fibre end
  for (long k : t.lookAt) {
    if (std::size_t(k) >= storedBy.size()) continue;
    const std::size_t at = storedBy[std::size_t(k)];
    for (std::size_t i = at < 12 ? 0 : at - 12; i < taken.size() && i <= at + 12; ++i)
      std::fprintf(stderr, "  %s sample %zu: buttons %d tip %.3f %.3f %.3f\n", i == at ? ">" : " ",
                   i, taken[i].buttons, taken[i].tip[0], taken[i].tip[1], taken[i].tip[2]);
  }
  state.counters["seconds"] = seconds;
  state.counters["presses"] = double(t.pressed);
  state.counters["stored"] = double(t.stored);
  state.counters["phantom_points"] = double(t.phantoms);
  state.counters["phantom_fibre_ends"] = double(t.phantomEnds);
  state.counters["merged"] = double(t.merged);
  state.counters["split"] = double(t.split);
  state.counters["worst_mm"] = t.worst;
  state.counters["lost"] = double(t.lost);
  state.counters["lost_pct"] = t.pressed ? 100.0 * double(t.lost) / double(t.pressed) : 0;
  state.counters["reported_dropped"] = sampler.droppedPresses();
  state.counters["dropped_packets"] = sampler.droppedPackets();
  state.counters["timeouts"] = sampler.timeouts();
  state.counters["outages"] = sampler.outages();
  state.counters["geometry_refused"] = sampler.geometryRereadsRefused();
}
}  // namespace

BENCHMARK(BM_SampleRateOnANoisyLine)
    ->ArgsProduct({{19200, 115200}, {1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureOnANoisyLine)
    ->ArgsProduct({{19200, 115200}, {0, 1, 3}, {1, 0}})
    ->ArgNames({"baud", "percent", "tracing"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
