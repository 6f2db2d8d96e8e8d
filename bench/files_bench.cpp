// point files and scene export on synthetic muscles of 10 thousand to 1 million points,
// each beside its floor in the same run:
//   writing: the same values formatted by the fastest exact "%f" at hand (formatFixed6, a
//            fixed-point fast path before std::to_chars) into one buffer, one write
//            (and the same with the flush to the device that a crash-safe save needs);
//   reading: one read of the whole file and std::from_chars per line.
// the naive printf / fgets + atof versions are measured too, for scale.
//   files_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "files/number_format.h"
#include "files/raw_file.h"
#include "files/scene_file.h"
#include "model/digitizer_application.h"
#include "model/log_message.h"

namespace {
constexpr int kPointsPerFibre = 50;
const Point3 kCentre{12.5, -3.25, 40};

// two heads of three layers; fibres of 50 points on gentle curves with values of every
// magnitude a muscle gives (a few mm to a few hundred, both signs)
std::unique_ptr<DigitizerApplication> makeMuscle(int points) {
  auto app =
      std::make_unique<DigitizerApplication>(1, 19200, DigitizerApplication::ArmLink::offline);
  app->setMuscleName("bench muscle");
  const int heads = 2, layers = 3;
  const int perLayer = points / kPointsPerFibre / (heads * layers);
  for (int h = 0; h < heads; ++h) {
    app->addHead();
    app->setHeadName("head " + std::to_string(h));
    for (int l = 0; l < layers; ++l) {
      if (l > 0) app->addLayer();
      for (int f = 0; f < perLayer; ++f) {
        if (f > 0) app->addFibre();
        const double a = 6.283185307 * f / perLayer + h + 0.3 * l;
        for (int k = 0; k < kPointsPerFibre; ++k) {
          const double t = double(k) / (kPointsPerFibre - 1);
          const double r = 3 + 150 * t;
          app->appendStoredPoint(
              unsigned(h), unsigned(l), unsigned(f),
              {r * std::cos(a + t), 10.0 * l + 30 * std::sin(3 * t) - 7, r * std::sin(a + t)});
        }
      }
    }
  }
  return app;
}

DigitizerApplication& muscle(int points) {
  static std::map<int, std::unique_ptr<DigitizerApplication>> made;
  auto& app = made[points];
  if (!app) app = makeMuscle(points);
  return *app;
}

// a scratch folder for the files, the working directory of the whole run
struct Scratch {
  std::string path;
  Scratch() {
    char tmpl[] = "/tmp/sv-files-bench-XXXXXX";
    path = mkdtemp(tmpl);
    if (chdir(path.c_str()) != 0) std::abort();
    setLogSink([](const char*) {});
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

// every value of the point file in file order, through f(value, isCount)
template <typename F>
void forEachRawValue(const DigitizerApplication& app, F f) {
  f(kCentre.x, false), f(kCentre.y, false), f(kCentre.z, false);
  f(double(app.heads().size()), true);
  for (std::size_t h = 0; h < app.heads().size(); ++h) {
    f(double(app.heads()[h].size()), true);
    for (std::size_t l = 0; l < app.heads()[h].size(); ++l) {
      f(double(app.heads()[h][l].size()), true);
      for (const Point3& r : app.referencePoints()[h][l])
        f(r.x, false), f(r.y, false), f(r.z, false);
      for (const Fibre& fibre : app.heads()[h][l]) {
        f(double(fibre.size()), true);
        for (const Point3& p : fibre) f(p.x, false), f(p.y, false), f(p.z, false);
      }
    }
  }
}

void writeWhole(const char* path, const std::string& bytes, bool sync) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::abort();
  if (sync && fdatasync(fd) != 0) std::abort();
  close(fd);
}

// --- writing the point file -------------------------------------------------------------

void BM_ExportRaw(benchmark::State& state) {
  scratch();
  DigitizerApplication& app = muscle(int(state.range(0)));
  for (auto _ : state)
    if (!exportRaw(app, "recover1.raw", kCentre)) state.SkipWithError("save failed");
  state.SetBytesProcessed(state.iterations() *
                          std::int64_t(std::filesystem::file_size("bench muscle/recover1.raw")));
}

void rawFloor(benchmark::State& state, bool sync) {
  scratch();
  DigitizerApplication& app = muscle(int(state.range(0)));
  std::string buffer;
  for (auto _ : state) {
    buffer.clear();
    char value[400];
    forEachRawValue(app, [&](double v, bool isCount) {
      char* end = isCount ? std::to_chars(value, value + sizeof value, long(v)).ptr
                          : formatFixed6(value, v);
      *end++ = '\n';
      buffer.append(value, end);
    });
    writeWhole("floor.raw", buffer, sync);
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(buffer.size()));
}
void BM_ExportRawFloor(benchmark::State& state) { rawFloor(state, false); }
void BM_ExportRawFloorSynced(benchmark::State& state) { rawFloor(state, true); }

// the plain way: fprintf "%f\n" per value
void BM_ExportRawPrintf(benchmark::State& state) {
  scratch();
  DigitizerApplication& app = muscle(int(state.range(0)));
  for (auto _ : state) {
    FILE* out = std::fopen("printf.raw", "w");
    forEachRawValue(app, [&](double v, bool isCount) {
      if (isCount)
        std::fprintf(out, "%i\n", int(v));
      else
        std::fprintf(out, "%f\n", v);
    });
    std::fclose(out);
  }
}

// --- reading the point file -------------------------------------------------------------

const char* rawFileOf(int points) {
  static std::map<int, bool> written;
  if (!written[points]) {
    if (!exportRaw(muscle(points), "read.raw", kCentre)) std::abort();
    std::filesystem::rename("bench muscle/read.raw", "read" + std::to_string(points) + ".raw");
    written[points] = true;
  }
  static std::string name;
  name = "read" + std::to_string(points) + ".raw";
  return name.c_str();
}

void BM_ImportRaw(benchmark::State& state) {
  scratch();
  const std::string path = rawFileOf(int(state.range(0)));
  DigitizerApplication app(1, 19200, DigitizerApplication::ArmLink::offline);
  for (auto _ : state) {
    Point3 centre;
    if (!importRaw(app, path, centre)) state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(std::filesystem::file_size(path)));
}

void BM_ImportRawFloor(benchmark::State& state) {
  scratch();
  const std::string path = rawFileOf(int(state.range(0)));
  std::string bytes;
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY);
    struct stat st;
    fstat(fd, &st);
    bytes.resize(std::size_t(st.st_size));
    if (read(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::abort();
    close(fd);
    double sum = 0;
    for (const char *p = bytes.data(), *end = p + bytes.size(); p < end;) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
      if (!lf) lf = end;
      double v = 0;
      std::from_chars(p, lf, v);
      sum += v;
      p = lf + 1;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
}

// the plain way: fgets into 500 characters and atof per line
void BM_ImportRawFgets(benchmark::State& state) {
  scratch();
  const std::string path = rawFileOf(int(state.range(0)));
  for (auto _ : state) {
    FILE* in = std::fopen(path.c_str(), "r");
    char line[500];
    double sum = 0;
    while (std::fgets(line, sizeof line, in)) sum += std::atof(line);
    std::fclose(in);
    benchmark::DoNotOptimize(sum);
  }
}

// --- the scene export -------------------------------------------------------------------

std::tm fixedTime() {
  std::tm t{};
  t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 6, t.tm_hour = 9, t.tm_min = 55, t.tm_sec = 14;
  return t;
}

void BM_WriteSceneFile(benchmark::State& state) {
  scratch();
  setLocalTimeSource(fixedTime);
  DigitizerApplication& app = muscle(int(state.range(0)));
  for (auto _ : state)
    if (!writeSceneFile(app, kCentre)) state.SkipWithError("export failed");
}

// the curve data lines alone, shifted, to_chars into one buffer and one write
void sceneFloor(benchmark::State& state, bool sync) {
  scratch();
  DigitizerApplication& app = muscle(int(state.range(0)));
  std::string buffer;
  for (auto _ : state) {
    buffer.clear();
    char value[1200];
    for (const Head& head : app.heads())
      for (const Layer& layer : head)
        for (const Fibre& fibre : layer)
          for (const Point3& p : fibre) {
            char* end = value;
            *end++ = '\t', *end++ = '\t';
            for (double v : {p.x - kCentre.x, p.y - kCentre.y, p.z - kCentre.z}) {
              end = formatFixed6(end, v);
              *end++ = ' ';
            }
            end[-1] = '\n';
            buffer.append(value, end);
          }
    writeWhole("floor.pa", buffer, sync);
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(buffer.size()));
}
void BM_WriteSceneFileFloor(benchmark::State& state) { sceneFloor(state, false); }
void BM_WriteSceneFileFloorSynced(benchmark::State& state) { sceneFloor(state, true); }

#define SIZES ->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ExportRaw) SIZES;
BENCHMARK(BM_ExportRawFloor) SIZES;
BENCHMARK(BM_ExportRawFloorSynced) SIZES;
BENCHMARK(BM_ExportRawPrintf) SIZES;
BENCHMARK(BM_ImportRaw) SIZES;
BENCHMARK(BM_ImportRawFloor) SIZES;
BENCHMARK(BM_ImportRawFgets) SIZES;
BENCHMARK(BM_WriteSceneFile) SIZES;
BENCHMARK(BM_WriteSceneFileFloor) SIZES;
BENCHMARK(BM_WriteSceneFileFloorSynced) SIZES;
}  // namespace

BENCHMARK_MAIN();
