// the companion on the 1 million point file: converting it to each format and measuring
// it, each beside its floor in the same run: the same point-file load, then the same
// output bytes (made beforehand) written with one write. and the programs themselves:
// `report` beside `measure` on the same file.
//   stelvane_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/export_formats.h"
#include "files/raw_file.h"
#include "model/digitizer_application.h"
#include "model/fibre_measures.h"
#include "model/log_message.h"

namespace {
constexpr int kPoints = 1000000;
constexpr int kPointsPerFibre = 50;

// the point file of files_bench: two heads of three layers, fibres of 50 points on
// gentle curves
void writeMuscle(const std::string& path) {
  DigitizerApplication app;
  app.setMuscleName("bench muscle");
  const int heads = 2, layers = 3;
  const int perLayer = kPoints / kPointsPerFibre / (heads * layers);
  for (int h = 0; h < heads; ++h) {
    app.addHead();
    app.setHeadName("head " + std::to_string(h));
    for (int l = 0; l < layers; ++l) {
      if (l > 0) app.addLayer();
      for (int f = 0; f < perLayer; ++f) {
        if (f > 0) app.addFibre();
        const double a = 6.283185307 * f / perLayer + h + 0.3 * l;
        for (int k = 0; k < kPointsPerFibre; ++k) {
          const double t = double(k) / (kPointsPerFibre - 1);
          const double r = 3 + 150 * t;
          app.appendStoredPoint(
              unsigned(h), unsigned(l), unsigned(f),
              {r * std::cos(a + t), 10.0 * l + 30 * std::sin(3 * t) - 7, r * std::sin(a + t)});
        }
      }
    }
  }
  if (!exportRaw(app, "muscle.raw", {0, 0, 0})) std::abort();
  std::filesystem::rename("bench muscle/muscle.raw", path);
}

struct Scratch {
  std::string path;
  std::string raw;
  Scratch() {
    char tmpl[] = "/tmp/sv-stelvane-bench-XXXXXX";
    path = mkdtemp(tmpl);
    if (chdir(path.c_str()) != 0) std::abort();
    setLogSink([](const char*) {});
    raw = path + "/muscle.raw";
    writeMuscle(raw);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};
Scratch& scratch() {
  static Scratch s;
  return s;
}

std::unique_ptr<DigitizerApplication> load() {
  auto app = std::make_unique<DigitizerApplication>();
  Point3 centre;
  if (!importRaw(*app, scratch().raw, centre)) std::abort();
  return app;
}

const char* outputName(ExportFormat format) {
  return format == ExportFormat::csv   ? "out.csv"
         : format == ExportFormat::obj ? "out.obj"
                                       : "out.vtp";
}

// what convert does: load, then the format through a TextOutput into the file
void convert(benchmark::State& state, ExportFormat format) {
  scratch();
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const auto app = load();
    const int fd = open(outputName(format), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    TextOutput out([&](std::string_view block) {
      bytes += std::int64_t(block.size());
      return write(fd, block.data(), block.size()) == ssize_t(block.size());
    });
    writeExport(format, *app, PointSpace::stored, out);
    if (!out.finish()) state.SkipWithError("write failed");
    close(fd);
  }
  state.SetBytesProcessed(bytes);
}

// the floor: the same load, then the same bytes, made before the clock runs, in one write
void convertFloor(benchmark::State& state, ExportFormat format) {
  scratch();
  std::string bytes;
  {
    const auto app = load();
    TextOutput out([&](std::string_view block) {
      bytes.append(block);
      return true;
    });
    writeExport(format, *app, PointSpace::stored, out);
    out.finish();
  }
  for (auto _ : state) {
    const auto app = load();
    const int fd = open("floor.out", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::abort();
    close(fd);
    benchmark::DoNotOptimize(app.get());
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
}

void BM_ConvertCsv(benchmark::State& s) { convert(s, ExportFormat::csv); }
void BM_ConvertCsvFloor(benchmark::State& s) { convertFloor(s, ExportFormat::csv); }
void BM_ConvertObj(benchmark::State& s) { convert(s, ExportFormat::obj); }
void BM_ConvertObjFloor(benchmark::State& s) { convertFloor(s, ExportFormat::obj); }
void BM_ConvertVtp(benchmark::State& s) { convert(s, ExportFormat::vtp); }
void BM_ConvertVtpFloor(benchmark::State& s) { convertFloor(s, ExportFormat::vtp); }

// what measure does: load, then every fibre's figures and their sums per layer
void BM_Measure(benchmark::State& state) {
  scratch();
  const LineOfAction axis{{0, 0, 0}, {1, 0, 0}};
  for (auto _ : state) {
    const auto app = load();
    double sum = 0;
    std::size_t measured = 0;
    for (const Head& head : app->heads())
      for (const Layer& layer : head)
        for (const Fibre& fibre : layer) {
          const FibreMeasures m = measureFibre(fibre, &axis);
          if (!m.measured) continue;
          ++measured;
          sum += m.length + m.chord + m.straightness + m.curvature + m.pennation;
        }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(measured);
  }
}

// its floor: the load alone (the summary it prints is a few hundred bytes)
void BM_MeasureFloor(benchmark::State& state) {
  scratch();
  for (auto _ : state) {
    const auto app = load();
    benchmark::DoNotOptimize(app.get());
  }
}

// the programs on the same file, as a user runs them: `stelvane measure` (its architecture
// figures and hulls included) beside `stelvane report` (the same figures, the check, the
// digest, the page with its charting library and the four tables). wall time: the work is
// the child's, not this process's
void runStelvane(benchmark::State& state, const std::vector<std::string>& args) {
  scratch();
  std::vector<std::string> all{SV_STELVANE};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    const pid_t child = fork();
    if (child == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      execv(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
      state.SkipWithError("stelvane failed");
  }
}

void BM_MeasureProgram(benchmark::State& s) {
  runStelvane(s, {"measure", scratch().raw, "--axis", "0", "0", "0", "1", "0", "0"});
}
void BM_ReportProgram(benchmark::State& s) {
  runStelvane(s, {"report", scratch().raw, "--axis", "0", "0", "0", "1", "0", "0", "-o",
                  "study.html", "--csv", "tables"});
}

#define ONCE ->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ConvertCsv) ONCE;
BENCHMARK(BM_ConvertCsvFloor) ONCE;
BENCHMARK(BM_ConvertObj) ONCE;
BENCHMARK(BM_ConvertObjFloor) ONCE;
BENCHMARK(BM_ConvertVtp) ONCE;
BENCHMARK(BM_ConvertVtpFloor) ONCE;
BENCHMARK(BM_Measure) ONCE;
BENCHMARK(BM_MeasureFloor) ONCE;
BENCHMARK(BM_MeasureProgram) ONCE->UseRealTime();
BENCHMARK(BM_ReportProgram) ONCE->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
