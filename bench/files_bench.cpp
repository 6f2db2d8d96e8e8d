// point files and scene export on synthetic muscles of 10 thousand to 1 million points,
// each beside its floor in the same run:
//   writing: the same bytes from a hand integer formatter (a·10⁶ rounded, two digits per
//            table look-up), written in 256 KiB chunks to a temporary file, flushed to the
//            device and renamed into place: the job a crash-safe save has to do;
//   reading: 256 KiB block reads, a hand parse of every line (bit-identical to strtod) and
//            every value stored into nested vectors shaped like the model, reserved from
//            the counts that come before their points.
// the naive printf / fgets + atof versions are measured too, for scale.
//   files_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/floor_point_file.h"
#include "files/number_format.h"
#include "files/raw_file.h"
#include "files/scene_file.h"
#include "model/log_message.h"
#include "model/muscle/muscle.h"

namespace {
constexpr int kPointsPerFibre = 50;
const Point3 kCentre{12.5, -3.25, 40};

// two heads of three layers; fibres of 50 points on gentle curves with values of every
// magnitude a muscle gives (a few mm to a few hundred, both signs). as the digitiser
// traces it: a layer followed by another ends on an empty fibre
std::unique_ptr<Muscle> makeMuscle(int points) {
  auto m = std::make_unique<Muscle>();
  m->name = "bench muscle";
  const int heads = 2, layers = 3;
  const int perLayer = points / kPointsPerFibre / (heads * layers);
  for (int h = 0; h < heads; ++h) {
    appendHead(*m).name = "head " + std::to_string(h);
    for (int l = 0; l < layers; ++l) {
      if (l > 0) appendLayer(*m);
      std::vector<Fibre>& fibres = m->heads.back().layers.back().fibres;
      for (int f = 0; f < perLayer; ++f) {
        if (f > 0) fibres.emplace_back();
        const double a = 6.283185307 * f / perLayer + h + 0.3 * l;
        for (int k = 0; k < kPointsPerFibre; ++k) {
          const double t = double(k) / (kPointsPerFibre - 1);
          const double r = 3 + 150 * t;
          fibres.back().push_back(
              {r * std::cos(a + t), 10.0 * l + 30 * std::sin(3 * t) - 7, r * std::sin(a + t)});
        }
      }
    }
  }
  return m;
}

const Muscle& muscle(int points) {
  static std::map<int, std::unique_ptr<Muscle>> made;
  auto& m = made[points];
  if (!m) m = makeMuscle(points);
  return *m;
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

// every line of the point file in file order: values through f(value, isCount), the
// muscle's and heads' names through name(text)
template <typename F, typename N>
void forEachRawValue(const Muscle& m, F f, N name) {
  f(kCentre.x, false), f(kCentre.y, false), f(kCentre.z, false);
  name(m.name);
  f(double(m.heads.size()), true);
  for (const Head& head : m.heads) {
    name(head.name);
    f(double(head.layers.size()), true);
    for (const Layer& layer : head.layers) {
      f(double(layer.fibres.size()), true);
      for (const Point3& r : layer.frame) f(r.x, false), f(r.y, false), f(r.z, false);
      for (const Fibre& fibre : layer.fibres) {
        f(double(fibre.size()), true);
        for (const Point3& p : fibre) f(p.x, false), f(p.y, false), f(p.z, false);
      }
    }
  }
}

std::string fileBytes(const char* path) {
  std::string bytes;
  if (FILE* in = std::fopen(path, "rb")) {
    char block[65536];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) bytes.append(block, n);
    std::fclose(in);
  }
  return bytes;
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
  const Muscle& app = muscle(int(state.range(0)));
  for (auto _ : state)
    if (!exportRaw(app, "recover1.raw", kCentre)) state.SkipWithError("save failed");
  state.SetBytesProcessed(state.iterations() *
                          std::int64_t(std::filesystem::file_size("bench muscle/recover1.raw")));
}

// the point file's bytes, 256 KiB at a time, into a temporary file that is flushed to the
// device and renamed over the old one
void BM_ExportRawFloor(benchmark::State& state) {
  scratch();
  const Muscle& app = muscle(int(state.range(0)));
  constexpr std::size_t kChunk = 256 * 1024;
  std::unique_ptr<char[]> buffer(new char[kChunk]);
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const int fd = open("floor.raw.tmp", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) std::abort();
    std::size_t used = 0;
    bytes = 0;
    auto flush = [&] {
      if (write(fd, buffer.get(), used) != ssize_t(used)) std::abort();
      bytes += std::int64_t(used);
      used = 0;
    };
    auto put = [&](const std::string& text) {
      if (used + text.size() + 1 > kChunk) flush();
      std::memcpy(buffer.get() + used, text.data(), text.size());
      used += text.size();
      buffer[used++] = '\n';
    };
    forEachRawValue(
        app,
        [&](double v, bool isCount) {
          if (used + kMaxFormattedNumber + 1 > kChunk) flush();
          char* end = buffer.get() + used;
          end = isCount ? std::to_chars(end, end + 24, long(v)).ptr : floorFixed6(end, v);
          *end++ = '\n';
          used = std::size_t(end - buffer.get());
        },
        put);
    flush();
    if (fdatasync(fd) != 0 || close(fd) != 0) std::abort();
    if (rename("floor.raw.tmp", "floor.raw") != 0) std::abort();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  if (!exportRaw(app, "check.raw", kCentre) ||
      fileBytes("floor.raw") != fileBytes("bench muscle/check.raw"))
    state.SkipWithError("the floor wrote other bytes than the save");
}

// the plain way: fprintf "%f\n" per value
void BM_ExportRawPrintf(benchmark::State& state) {
  scratch();
  const Muscle& app = muscle(int(state.range(0)));
  for (auto _ : state) {
    FILE* out = std::fopen("printf.raw", "w");
    forEachRawValue(
        app,
        [&](double v, bool isCount) {
          if (isCount)
            std::fprintf(out, "%i\n", int(v));
          else
            std::fprintf(out, "%f\n", v);
        },
        [&](const std::string& text) { std::fprintf(out, "%s\n", text.c_str()); });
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
  Muscle loaded;
  for (auto _ : state) {
    Point3 centre;
    if (!importRaw(path, loaded, centre)) state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(std::filesystem::file_size(path)));
}

void BM_ImportRawFloor(benchmark::State& state) {
  scratch();
  const std::string path = rawFileOf(int(state.range(0)));
  std::size_t points = 0;
  for (auto _ : state) {
    const FloorModel model = floorLoad(path);
    points = 0;
    for (const FloorHead& head : model.heads)
      for (const FloorLayer& layer : head)
        for (const Fibre& fibre : layer) points += fibre.size();
    benchmark::DoNotOptimize(model);
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(std::filesystem::file_size(path)));
  if (points < std::size_t(state.range(0)) * 9 / 10) state.SkipWithError("points missing");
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
  const Muscle& app = muscle(int(state.range(0)));
  for (auto _ : state)
    if (!writeSceneFile(app, kCentre)) state.SkipWithError("export failed");
}

// the curve data lines alone, shifted, to_chars into one buffer and one write
void sceneFloor(benchmark::State& state, bool sync) {
  scratch();
  const Muscle& app = muscle(int(state.range(0)));
  std::string buffer;
  for (auto _ : state) {
    buffer.clear();
    char value[1200];
    for (const Head& head : app.heads)
      for (const Layer& layer : head.layers)
        for (const Fibre& fibre : layer.fibres)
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
BENCHMARK(BM_ExportRawPrintf) SIZES;
BENCHMARK(BM_ImportRaw) SIZES;
BENCHMARK(BM_ImportRawFloor) SIZES;
BENCHMARK(BM_ImportRawFgets) SIZES;
BENCHMARK(BM_WriteSceneFile) SIZES;
BENCHMARK(BM_WriteSceneFileFloor) SIZES;
BENCHMARK(BM_WriteSceneFileFloorSynced) SIZES;
}  // namespace

BENCHMARK_MAIN();
