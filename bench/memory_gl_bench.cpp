// the digitiser's memory over a day, on the real binary under Xvfb, beside the muscle's
// own size (its points as the model holds them, 24 bytes each):
// - tracing: the virtual arm traces 2,000 fibres of 20 points (unpaced at 115200 baud, so
//   a day takes about a quarter of an hour), a recovery file written after each fibre;
// - reloading: a muscle of 1 M points opened, then loaded again through the load panel 20
//   times (each load keeps the muscle it replaced for its undo, within the history's bound).
// the floor in the same run: the same binary holding an empty muscle (an empty file opened).
// figures are resident set sizes from /proc (VmRSS now, VmHWM the peak).
//   memory_gl_bench [--benchmark_filter=...]
//   SV_MEMORY_FIBRES=100 memory_gl_bench   (a shorter trace, for a quick look)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/file_watch.h"
#include "tests/support/gui_session.h"
#include "tests/support/piped_child.h"
#include "tests/support/points_in_file.h"
#include "tests/support/temp_dir.h"

namespace {
constexpr double kMiB = 1024.0 * 1024.0;
constexpr int kPointsPerFibre = 20;
constexpr long kReloadPoints = 1000000;
constexpr int kReloads = 20;
constexpr int kWaitMs = 120000;
const char* const kTitle = "Stelvane Digitizer Application";

// kB from a line of /proc/PID/status ("VmRSS:", "VmHWM:"), 0 when not found
double statusKb(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + field.size());
  return 0;
}
double rssMiB(pid_t pid) { return statusKb(pid, "VmRSS:") / 1024.0; }
double peakMiB(pid_t pid) { return statusKb(pid, "VmHWM:") / 1024.0; }

// one head, one layer in the identity frame, `fibres` fibres of 20 points within the
// virtual arm's reach (model axes), then the empty fibre the next point would go to
void writeMuscle(const std::string& path, long fibres, double x0 = 250) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return;
  std::fprintf(f, "0.000000\n0.000000\n0.000000\nm\n1\nh\n1\n%ld\n", fibres + 1);
  for (double v : {10, 0, 0, 0, 0, 0, 0, 0, 10}) std::fprintf(f, "%f\n", v);
  for (long i = 0; i < fibres; ++i) {
    std::fprintf(f, "%d\n", kPointsPerFibre);
    for (int k = 0; k < kPointsPerFibre; ++k)
      std::fprintf(f, "%f\n%f\n%f\n", x0 + double(i % 40) * 2.5, 60 + k * 3.0,
                   -40 + double(i / 40 % 40) * 2.0);
  }
  std::fprintf(f, "0\n");
  std::fclose(f);
}

double muscleMiB(long points) { return double(points) * 3 * sizeof(double) / kMiB; }

// the digitiser holding an empty muscle: what any muscle's memory is counted above
double emptyDigitiserMiB(const XvfbServer& x, const TempDir& dir) {
  writeMuscle(dir.file("empty.raw"), 0);
  ChildProcess d({builtBinary("stelvane-digitizer"), "--open", "empty.raw"}, x.display(),
                 dir.path());
  const std::string window = waitForWindow(x.display(), kTitle);
  if (window.empty() ||
      !waitForText(d.stderrPath(), "Successfully loaded recovery file empty.raw.", 1, kWaitMs))
    return 0;
  const double rss = rssMiB(d.pid());
  sendDeleteWindow(x.display(), window);
  d.wait();
  return rss;
}

void reportAgainst(benchmark::State& state, double empty, double now, double peak, double muscle) {
  state.counters["empty_MiB"] = empty;
  state.counters["muscle_MiB"] = muscle;
  state.counters["rss_MiB"] = now;
  state.counters["peak_MiB"] = peak;
  state.counters["rss_over_muscle"] = (now - empty) / muscle;
  state.counters["peak_over_muscle"] = (peak - empty) / muscle;
}

void BM_DayOfTracing(benchmark::State& state) {
  const char* fromEnv = std::getenv("SV_MEMORY_FIBRES");
  const long fibres = fromEnv ? std::atol(fromEnv) : state.range(0);
  XvfbServer x;
  TempDir dir;
  const double empty = emptyDigitiserMiB(x, dir);
  writeMuscle(dir.file("first.raw"), 1);
  writeMuscle(dir.file("rest.raw"), fibres - 1, 251.25);
  PipedChild arm(
      {builtBinary("virtual-arm"), "--link", dir.path(), "--baud", "115200", "--no-pacing"});
  if (arm.line().empty() || empty == 0) return state.SkipWithError("no arm or no digitiser");
  ChildProcess d({builtBinary("stelvane-digitizer"), "1", "115200"}, x.display(), dir.path());
  const std::string window = waitForWindow(x.display(), kTitle);
  if (window.empty() || !nameMuscleAndFirstHead(x.display(), window))
    return state.SkipWithError("the window did not take the names");
  const double named = rssMiB(d.pid());
  // the result line of a trace comes when it is done, a quarter of an hour for a day;
  // then S saves until the file holds every point (the last samples may still be queued)
  int saves = 0;
  auto trace = [&](const std::string& file, long points) {
    arm.send("trace " + file);
    for (std::string l = arm.line(3600 * 1000); !l.empty(); l = arm.line(3600 * 1000))
      if (l.rfind("ok traced", 0) == 0) break;
    for (int tries = 0; tries < 20; ++tries) {
      xdo(x.display(), "key s");
      if (!waitForText(d.stderrPath(), "Successfully exported RAW", ++saves, kWaitMs)) return false;
      if (pointsIn(dir.file("m/recover1.raw")) == points) return true;
    }
    return false;
  };
  xdo(x.display(), "windowfocus --sync " + window);
  for (auto _ : state) {
    if (!trace(dir.file("first.raw"), kPointsPerFibre))
      return state.SkipWithError("the first fibre was not saved");
    state.counters["one_fibre_MiB"] = rssMiB(d.pid());
    if (!trace(dir.file("rest.raw"), fibres * kPointsPerFibre))
      return state.SkipWithError("the fibres were not all saved");
  }
  state.counters["named_MiB"] = named;
  state.counters["fibres"] = double(fibres);
  reportAgainst(state, empty, rssMiB(d.pid()), peakMiB(d.pid()),
                muscleMiB(fibres * kPointsPerFibre));
  arm.send("quit");
  sendDeleteWindow(x.display(), window);
  d.wait();
}
BENCHMARK(BM_DayOfTracing)->Arg(2000)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ReloadsOfAMillionPoints(benchmark::State& state) {
  XvfbServer x;
  TempDir dir;
  const double empty = emptyDigitiserMiB(x, dir);
  writeMuscle(dir.file("big.raw"), kReloadPoints / kPointsPerFibre);
  const std::string loaded = "Successfully loaded recovery file big.raw.";
  ChildProcess d({builtBinary("stelvane-digitizer"), "--open", "big.raw"}, x.display(), dir.path());
  const std::string window = waitForWindow(x.display(), kTitle);
  if (empty == 0 || window.empty() || !waitForText(d.stderrPath(), loaded, 1, kWaitMs))
    return state.SkipWithError("the digitiser did not open the file");
  state.counters["opened_MiB"] = rssMiB(d.pid());
  xdo(x.display(), "windowfocus --sync " + window);
  std::vector<double> after;
  for (auto _ : state) {
    for (int k = 1; k <= kReloads; ++k) {
      xdo(x.display(), "key r");
      xdo(x.display(), "key ctrl+u");
      xdo(x.display(), "type --delay 10 big.raw");
      xdo(x.display(), "key Return");
      if (!waitForText(d.stderrPath(), loaded, k + 1, kWaitMs))
        return state.SkipWithError("a load did not finish");
      after.push_back(rssMiB(d.pid()));
      if (std::getenv("SV_MEMORY_SERIES"))
        std::fprintf(stderr, "load %d: %.1f MiB\n", k, after.back());
    }
  }
  state.counters["after_first_reload_MiB"] = after.front();
  state.counters["loads"] = double(after.size());
  reportAgainst(state, empty, after.back(), peakMiB(d.pid()), muscleMiB(kReloadPoints));
  sendDeleteWindow(x.display(), window);
  d.wait();
}
BENCHMARK(BM_ReloadsOfAMillionPoints)->Iterations(1)->Unit(benchmark::kSecond);
}  // namespace

BENCHMARK_MAIN();
