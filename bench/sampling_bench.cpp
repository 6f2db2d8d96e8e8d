// the arm read on its own thread while the window works: samples per second that reach
// the window's side against what the virtual arm delivers to a host that asks without
// pause (the floor, measured in the same run), presses held 30 ms that become points, and
// the time from a press to the end of the frame that shows its point. the virtual arm
// runs as its own process (build/virtual-arm) on a pseudo-terminal. the window's side is
// the window loop's: it sleeps until the sampling thread wakes it, takes the samples into
// a model of 0, 100 k or 1 M points, then spends a frame on it: as long as the window's
// frame with the kept scene pictures takes at that size (7 ms, stylus-only in
// scene_gl_bench), or, for comparison, as long as drawing every fibre took before
// (3, 24 and 175 ms, the vertex-array figures there), on every pass as the old loop did.
// press to point has its own floor: the bare loop, pressed the same way, timed to the
// second sample in a row that shows the press, plus the same frame.
// also the processor share of a still arm: the sampling thread with the window asleep,
// beside a bare loop that only samples; and that of the real binary at rest under Xvfb.
//   sampling_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "arm/arm_sampler.h"
#include "arm/button_filter.h"
#include "arm/console_prompts.h"
#include "arm/kinematics.h"
#include "arm/packets.h"
#include "arm/serial_port.h"
#include "model/capture/capture.h"
#include "tests/support/gui_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_arm_process.h"

namespace {
using Clock = std::chrono::steady_clock;

std::string besideMe(const std::string& name) {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return name;
  path[n] = '\0';
  std::string dir(path);
  return dir.substr(0, dir.find_last_of('/') + 1) + name;
}

// build/virtual-arm on its own pseudo-terminal, steered through pipes
class ArmProcess {
 public:
  explicit ArmProcess(int baud) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      const std::string bin = besideMe("virtual-arm"), rate = std::to_string(baud);
      execl(bin.c_str(), bin.c_str(), "--no-link", "--baud", rate.c_str(), (char*)nullptr);
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    control_ = in[1], replies_ = out[0];
    device_ = line();
  }
  ~ArmProcess() {
    if (control_ >= 0) close(control_);
    if (pid_ > 0) kill(pid_, SIGTERM), waitpid(pid_, nullptr, 0);
    if (replies_ >= 0) close(replies_);
  }
  const std::string& device() const { return device_; }
  void send(const std::string& l) {
    const std::string t = l + "\n";
    if (write(control_, t.data(), t.size()) != ssize_t(t.size())) device_.clear();
  }
  // the next result line ("ok ..."), "" when none within ms
  std::string result(int ms) {
    for (;;) {
      const std::string l = line(ms);
      if (l.empty() || l.compare(0, 2, "> ") != 0) return l;
    }
  }

 private:
  std::string line(int ms = 30000) {
    std::string l;
    for (char c;;) {
      pollfd p{replies_, POLLIN, 0};
      if (poll(&p, 1, ms) <= 0 || read(replies_, &c, 1) != 1 || c == '\n') return l;
      l += c;
    }
  }
  pid_t pid_ = -1;
  int control_ = -1, replies_ = -1;
  std::string device_;
};

// the digitiser's own connection; a prompt finds no answer and gives up, so a bench run
// never waits at the console
bool connect(ArmSession& s, const std::string& device, int baud) {
  setSerialDeviceName(1, device);
  std::istringstream noAnswers;
  std::ostringstream console;
  setConsoleStreams(&noAnswers, &console);
  const bool connected = armConnectInMillimetres(s, 1, baud) == HciStatus::ok;
  setConsoleStreams(nullptr, nullptr);
  // the loops below handle a lost or damaged answer themselves, as the sampler does
  s.link.onPacketTimeout = nullptr;
  s.link.onCorruptPacket = nullptr;
  return connected;
}

// one pass of the floor's loop: true when a good packet came in. the next request goes out
// as soon as an answer's header is in, so the line never rests. sleepy: the cheapest loop
// that keeps up, which sleeps for as long as the line takes to carry the rest of an
// answer under way; otherwise the quickest, which only waits on the descriptor
bool floorSampleStep(ArmSession& s, long byteNs, bool sleepy) {
  const HciLink& l = s.link;
  requestSample(s);
  if (sleepy && !l.awaitingHeader && l.bytesRemaining > 0) {
    timespec t{0, l.bytesRemaining * byteNs};
    nanosleep(&t, nullptr);
  }
  serialWaitReadable(l.port, 20);
  const HciStatus st = readSample(s);
  if (st == HciStatus::packetTimeout) recoverFromTimeout(s.link);
  return st == HciStatus::ok;
}

long byteNanoseconds(const ArmSession& s) { return 10 * 1000000000L / s.link.baud; }

// a host that asks again the moment it can and does nothing else: what the module and
// line deliver (the quickest loop), or what keeping up costs (the cheapest)
double floorSamplesPerSecond(ArmSession& s, double seconds, bool sleepy) {
  long n = 0;
  const long byteNs = byteNanoseconds(s);
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) n += floorSampleStep(s, byteNs, sleepy);
  return n / seconds;
}

// the quickest bare loop pressed like the window's side below: the time from the command to
// the press decided as every press on a clean line is (it stands in two answers, its point
// is the pose they agree on), plus one frame. the median over `presses`
double floorPressToPointMs(ArmSession& s, ArmProcess& arm, int presses, double frameMs) {
  const long byteNs = byteNanoseconds(s);
  std::vector<double> delays;
  std::vector<ArmSample> decided;
  for (int i = 0; i < presses; ++i) {
    arm.send("hold 1 30");
    arm.send("wait 4");
    const auto pressedAt = Clock::now();
    ButtonFilter filter;
    int awaited = 2;
    bool seen = false;
    while ((awaited > 0 || !seen) && Clock::now() - pressedAt < std::chrono::seconds(2)) {
      if (floorSampleStep(s, byteNs, false)) {
        int counts[kPoseJoints];
        for (int j = 0; j < kPoseJoints; ++j) counts[j] = s.link.encoder[j];
        decided.clear();
        filter.take(s.link.buttons & 1, s.tip, counts, decided);
        for (const ArmSample& d : decided)
          if (d.buttons == 1 && !seen) {
            seen = true;
            delays.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - pressedAt).count() +
                frameMs);
          }
      }
      while (awaited > 0 && !arm.result(0).empty()) --awaited;
    }
  }
  if (delays.empty()) return -1;
  std::sort(delays.begin(), delays.end());
  return delays[delays.size() / 2];
}

std::unique_ptr<MuscleEditor> model(long points) {
  Muscle m;
  m.heads.push_back(newHead(m));
  std::vector<Fibre>& fibres = m.heads[0].layers[0].fibres;
  for (long i = 0; i < points / 50; ++i) {
    if (i > 0) fibres.emplace_back();
    for (int k = 0; k < 50; ++k)
      fibres.back().push_back({double(i % 200), double(k), double(i / 200)});
  }
  auto editor = std::make_unique<MuscleEditor>();
  editor->takeMuscle(std::move(m));
  editor->addFibre();
  return editor;
}

double fullRedrawMs(long points) { return points == 0 ? 3 : points <= 100000 ? 24 : 175; }
constexpr double kKeptPictureFrameMs = 7;

void spin(double ms) {
  const auto end = Clock::now() + std::chrono::duration<double, std::milli>(ms);
  while (Clock::now() < end) {
  }
}

// baud, points, kept: the window side takes samples and draws while the arm presses
// button 1 for 30 ms again and again. kept = 1: the new loop (sleeps until woken, a
// kept-picture frame when samples came); 0: the old one (a full redraw every pass)
void BM_SamplingWhileDrawing(benchmark::State& state) {
  const int baud = int(state.range(0));
  const long points = state.range(1);
  const bool kept = state.range(2) != 0;
  ArmProcess arm(baud);
  auto session = std::make_unique<ArmSession>();
  if (arm.device().empty() || !connect(*session, arm.device(), baud))
    return state.SkipWithError("no virtual arm");
  auto editor = model(points);
  Capture capture;
  double floor = 0, rate = 0, pressFloor = 0;
  long sent = 0, captured = 0;
  std::vector<double> delays;
  const double frameMs = kept ? kKeptPictureFrameMs : fullRedrawMs(points);
  for (auto _ : state) {
    floor = floorSamplesPerSecond(*session, 2.0, false);
    pressFloor = floorPressToPointMs(*session, arm, 21, kKeptPictureFrameMs);
    int wake[2];
    if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) return state.SkipWithError("no pipe");
    ArmSampler sampler(std::move(session), [&] {
      const char b = 1;
      if (write(wake[1], &b, 1) < 0) {
      }
    });
    sampler.start();
    std::vector<ArmSample> samples;
    long taken = 0;
    int last = 0;
    const std::size_t pointsBefore = editor->muscle().heads[0].layers[0].fibres.back().size();
    int awaited = 0;  // results still due for the press under way
    Clock::time_point pressedAt;
    const auto begin = Clock::now();
    const double seconds = 4.0;
    while (Clock::now() - begin < std::chrono::duration<double>(seconds)) {
      if (awaited == 0) {
        arm.send("hold 1 30");
        arm.send("wait 4");  // released long enough to count as released
        pressedAt = Clock::now();
        awaited = 2;
        ++sent;
      }
      if (kept) {
        pollfd p{wake[0], POLLIN, 0};
        poll(&p, 1, 20);  // (20 ms: the arm's results are read between)
        char buf[64];
        while (read(wake[0], buf, sizeof buf) > 0) {
        }
      }
      samples.clear();
      sampler.takeSamples(samples);
      bool pressed = false;
      for (const ArmSample& s : samples) {
        capture.applySample(SampleTip::fresh, s.tip, s.buttons, *editor);
        if (s.buttons == 1 && last != 1) pressed = true;
        last = s.buttons;
      }
      taken += long(samples.size());
      if (!kept || !samples.empty()) spin(frameMs);  // the frame
      // the point shows once the frame that draws it is done
      if (pressed)
        delays.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - pressedAt).count());
      while (awaited > 0 && !arm.result(0).empty()) --awaited;
    }
    while (awaited > 0 && !arm.result(2000).empty()) --awaited;
    session = sampler.takeSession();
    samples.clear();
    sampler.takeSamples(samples);
    for (const ArmSample& s : samples)
      capture.applySample(SampleTip::fresh, s.tip, s.buttons, *editor);
    taken += long(samples.size());
    rate = taken / seconds;
    captured += long(editor->muscle().heads[0].layers[0].fibres.back().size() - pointsBefore);
    close(wake[0]);
    close(wake[1]);
  }
  armDisconnect(*session);
  std::sort(delays.begin(), delays.end());
  state.counters["samples_per_s"] = rate;
  state.counters["floor_per_s"] = floor;
  state.counters["ratio"] = floor > 0 ? rate / floor : 0;
  state.counters["presses"] = double(sent);
  state.counters["captured"] = double(captured);
  state.counters["press_to_point_ms"] = delays.empty() ? -1 : delays[delays.size() / 2];
  state.counters["press_floor_ms"] = pressFloor;
}

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// a still arm, nothing to draw: the processor share of the sampling thread with the
// window's side asleep until woken (as the window loop), beside a bare loop that only
// samples (the floor)
void BM_StillArmCpu(benchmark::State& state) {
  const int baud = int(state.range(0));
  ArmProcess arm(baud);
  auto session = std::make_unique<ArmSession>();
  if (arm.device().empty() || !connect(*session, arm.device(), baud))
    return state.SkipWithError("no virtual arm");
  const double seconds = 3;
  double floorShare = 0, share = 0;
  for (auto _ : state) {
    double c0 = processCpuSeconds();
    floorSamplesPerSecond(*session, seconds, true);
    floorShare = (processCpuSeconds() - c0) / seconds;
    int wake[2];
    if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) return state.SkipWithError("no pipe");
    {
      ArmSampler sampler(std::move(session), [&] {
        const char b = 1;
        if (write(wake[1], &b, 1) < 0) {
        }
      });
      sampler.start();
      std::vector<ArmSample> samples;
      c0 = processCpuSeconds();
      const auto end = Clock::now() + std::chrono::duration<double>(seconds);
      while (Clock::now() < end) {
        pollfd p{wake[0], POLLIN, 0};
        poll(&p, 1, 500);
        char buf[64];
        while (read(wake[0], buf, sizeof buf) > 0) {
        }
        samples.clear();
        sampler.takeSamples(samples);
      }
      share = (processCpuSeconds() - c0) / seconds;
      session = sampler.takeSession();
    }
    close(wake[0]);
    close(wake[1]);
  }
  armDisconnect(*session);
  state.counters["cpu_share"] = share;
  state.counters["floor_share"] = floorShare;
}

// the real binary at rest under Xvfb, the muscle-name panel open and nothing changing:
// its processor share by its own clock over 5 s, without an arm (baud 0) and with a still
// virtual arm at 19200 and 115200 baud (the floor for those: BM_StillArmCpu's bare loop)
void BM_WindowAtRest(benchmark::State& state) {
  const int baud = int(state.range(0));
  XvfbServer x;
  if (x.display().empty()) return state.SkipWithError("no Xvfb");
  TempDir dir;
  std::unique_ptr<VirtualArmProcess> arm;
  std::vector<std::string> argv{builtBinary("stelvane-digitizer")};
  if (baud > 0) {
    arm = std::make_unique<VirtualArmProcess>(dir.path(), std::to_string(baud));
    argv.insert(argv.end(), {"1", std::to_string(baud)});
  } else if (symlink("/nonexistent-serial-device", dir.file("COM1").c_str()) != 0) {
    return state.SkipWithError("no link");
  }
  ChildProcess digitizer(argv, x.display(), dir.path());
  const std::string window = waitForWindow(x.display(), "Stelvane Digitizer Application");
  if (window.empty()) return state.SkipWithError("no window");
  if (arm && arm->command("wait 50") != "ok waited 50") return state.SkipWithError("no samples");
  double share = 0;
  for (auto _ : state) {
    clockid_t clock;
    timespec a{}, b{};
    if (clock_getcpuclockid(digitizer.pid(), &clock) != 0) return state.SkipWithError("no clock");
    clock_gettime(clock, &a);
    poll(nullptr, 0, 5000);  // the interval measured
    clock_gettime(clock, &b);
    share = (double(b.tv_sec - a.tv_sec) + double(b.tv_nsec - a.tv_nsec) * 1e-9) / 5.0;
  }
  sendDeleteWindow(x.display(), window);
  digitizer.wait();
  state.counters["cpu_share"] = share;
}
}  // namespace

BENCHMARK(BM_WindowAtRest)
    ->Arg(0)
    ->Arg(19200)
    ->Arg(115200)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StillArmCpu)->Arg(19200)->Arg(115200)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SamplingWhileDrawing)
    ->ArgsProduct({{19200, 115200}, {0, 100000, 1000000}, {1, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
