// the companion on the 1 million point file: converting it to each format and measuring
// it, each beside its floor in the same run. the floors of CSV, OBJ and VTP do the whole
// job with the benchmarks' own reader and formatter (bench/floor_point_file.h): the file
// read into model-shaped vectors, the same bytes made into one buffer (compared with the
// companion's after the run), one write; measure's works out the same figures by hand. and the
// programs themselves: `report` beside `measure` on the same file.
//   stelvane_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/floor_point_file.h"
#include "files/export_formats.h"
#include "files/raw_file.h"
#include "model/fibre_measures.h"
#include "model/log_message.h"
#include "model/muscle/muscle.h"

namespace {
constexpr int kPoints = 1000000;
constexpr int kPointsPerFibre = 50;

// the point file of files_bench: two heads of three layers, fibres of 50 points on
// gentle curves. as the digitiser traces it: a layer followed by another ends on an empty
// fibre
void writeMuscle(const std::string& path) {
  Muscle muscle;
  muscle.name = "bench muscle";
  const int heads = 2, layers = 3;
  const int perLayer = kPoints / kPointsPerFibre / (heads * layers);
  for (int h = 0; h < heads; ++h) {
    appendHead(muscle).name = "head " + std::to_string(h);
    for (int l = 0; l < layers; ++l) {
      if (l > 0) appendLayer(muscle);
      std::vector<Fibre>& fibres = muscle.heads.back().layers.back().fibres;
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
  if (!exportRaw(muscle, "muscle.raw", {0, 0, 0})) std::abort();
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

Muscle load() {
  Muscle muscle;
  Point3 centre;
  if (!importRaw(scratch().raw, muscle, centre)) std::abort();
  return muscle;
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
    const Muscle muscle = load();
    const int fd = open(outputName(format), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    TextOutput out([&](std::string_view block) {
      bytes += std::int64_t(block.size());
      return write(fd, block.data(), block.size()) == ssize_t(block.size());
    });
    writeExport(format, muscle, PointSpace::stored, out);
    if (!out.finish()) state.SkipWithError("write failed");
    close(fd);
  }
  state.SetBytesProcessed(bytes);
}

char* putInteger(char* out, long v) { return std::to_chars(out, out + 24, v).ptr; }
char* putText(char* out, std::string_view s) {
  std::memcpy(out, s.data(), s.size());
  return out + s.size();
}
char* putPoint(char* out, const Point3& p, char separator) {
  out = floorFixed6(out, p.x);
  *out++ = separator;
  out = floorFixed6(out, p.y);
  *out++ = separator;
  out = floorFixed6(out, p.z);
  *out++ = '\n';
  return out;
}

// room for every byte a format can give this model: a point's line is at most three
// numbers of 32 characters and a few more; a fibre's header a name and three counts
std::size_t roomFor(const FloorModel& m) {
  std::size_t n = 4096;
  for (std::size_t h = 0; h < m.heads.size(); ++h)
    for (const FloorLayer& layer : m.heads[h])
      for (const Fibre& fibre : layer) n += 160 + m.headNames[h].size() + fibre.size() * 160;
  return n;
}

// the CSV of the stored points: head,head_name,layer,fibre,point,x,y,z (plain head names)
std::size_t floorCsv(const FloorModel& m, char* begin) {
  char* out = putText(begin, "head,head_name,layer,fibre,point,x,y,z\n");
  for (std::size_t h = 0; h < m.heads.size(); ++h)
    for (std::size_t l = 0; l < m.heads[h].size(); ++l)
      for (std::size_t f = 0; f < m.heads[h][l].size(); ++f) {
        const Fibre& fibre = m.heads[h][l][f];
        char prefix[256];
        char* p = putInteger(prefix, long(h) + 1);
        *p++ = ',';
        p = putText(p, m.headNames[h]);
        *p++ = ',';
        p = putInteger(p, long(l) + 1);
        *p++ = ',';
        p = putInteger(p, long(f) + 1);
        *p++ = ',';
        for (std::size_t k = 0; k < fibre.size(); ++k) {
          out = putText(out, std::string_view(prefix, std::size_t(p - prefix)));
          out = putInteger(out, long(k) + 1);
          *out++ = ',';
          out = putPoint(out, fibre[k], ',');
        }
      }
  return std::size_t(out - begin);
}

// the OBJ of the stored points: an object per fibre, its vertices, its segments as lines
// (blanks and control characters in a head's name as '_')
std::size_t floorObj(const FloorModel& m, char* begin) {
  char* out = putText(begin, "# muscle: ");
  out = putText(out, m.name);
  out = putText(out, "\n# coordinates: mm, as stored (each layer in its frame)\n");
  long next = 1;
  for (std::size_t h = 0; h < m.heads.size(); ++h)
    for (std::size_t l = 0; l < m.heads[h].size(); ++l)
      for (std::size_t f = 0; f < m.heads[h][l].size(); ++f) {
        const Fibre& fibre = m.heads[h][l][f];
        if (fibre.empty()) continue;
        out = putText(out, "o ");
        for (char c : m.headNames[h])
          *out++ = static_cast<unsigned char>(c) <= ' ' || c == 0x7f ? '_' : c;
        out = putText(out, "-layer");
        out = putInteger(out, long(l) + 1);
        out = putText(out, "-fibre");
        out = putInteger(out, long(f) + 1);
        *out++ = '\n';
        for (const Point3& p : fibre) {
          out = putText(out, "v ");
          out = putPoint(out, p, ' ');
        }
        if (fibre.size() == 1) {
          out = putText(out, "p ");
          out = putInteger(out, next);
          *out++ = '\n';
        }
        for (std::size_t k = 1; k < fibre.size(); ++k) {
          out = putText(out, "l ");
          out = putInteger(out, next + long(k) - 1);
          *out++ = ' ';
          out = putInteger(out, next + long(k));
          *out++ = '\n';
        }
        next += long(fibre.size());
      }
  return std::size_t(out - begin);
}

// the VTP of the stored points: XML poly data in ASCII, vertices (one-point fibres) before
// lines, cell data head, layer, fibre, length_mm (shortest round trip), names as bytes
std::size_t floorVtp(const FloorModel& m, char* begin) {
  struct Cell {
    long head, layer, fibre, first;
    const Fibre* points;
  };
  std::vector<Cell> cells;
  long points = 0;
  for (std::size_t h = 0; h < m.heads.size(); ++h)
    for (std::size_t l = 0; l < m.heads[h].size(); ++l)
      for (std::size_t f = 0; f < m.heads[h][l].size(); ++f) {
        const Fibre& fibre = m.heads[h][l][f];
        if (fibre.empty()) continue;
        cells.push_back({long(h) + 1, long(l) + 1, long(f) + 1, points, &fibre});
        points += long(fibre.size());
      }
  std::vector<const Cell*> verts, lines;
  for (const Cell& c : cells) (c.points->size() == 1 ? verts : lines).push_back(&c);
  std::vector<const Cell*> ordered = verts;
  ordered.insert(ordered.end(), lines.begin(), lines.end());

  char* out = putText(begin,
                      "<?xml version=\"1.0\"?>\n"
                      "<VTKFile type=\"PolyData\" version=\"0.1\" byte_order=\"LittleEndian\">\n"
                      "  <PolyData>\n    <FieldData>\n");
  const auto strings = [&](const char* name, const std::vector<std::string>& values) {
    out = putText(out, "      <Array type=\"String\" Name=\"");
    out = putText(out, name);
    out = putText(out, "\" NumberOfTuples=\"");
    out = putInteger(out, long(values.size()));
    out = putText(out, "\" format=\"ascii\">\n        ");
    for (const std::string& v : values) {
      for (char c : v) {
        out = putInteger(out, static_cast<unsigned char>(c));
        *out++ = ' ';
      }
      out = putText(out, "0 ");
    }
    out = putText(out, "\n      </Array>\n");
  };
  strings("muscle", {m.name});
  strings("head_names", m.headNames);
  strings("space", {"stored"});
  out = putText(out, "    </FieldData>\n    <Piece NumberOfPoints=\"");
  out = putInteger(out, points);
  out = putText(out, "\" NumberOfVerts=\"");
  out = putInteger(out, long(verts.size()));
  out = putText(out, "\" NumberOfLines=\"");
  out = putInteger(out, long(lines.size()));
  out = putText(out, "\" NumberOfStrips=\"0\" NumberOfPolys=\"0\">\n      <CellData>\n");
  const auto cellArray = [&](const char* type, const char* name, auto value) {
    out = putText(out, "        <DataArray type=\"");
    out = putText(out, type);
    out = putText(out, "\" Name=\"");
    out = putText(out, name);
    out = putText(out, "\" format=\"ascii\">\n");
    for (const Cell* c : ordered) {
      value(*c);
      *out++ = '\n';
    }
    out = putText(out, "        </DataArray>\n");
  };
  cellArray("Int32", "head", [&](const Cell& c) { out = putInteger(out, c.head); });
  cellArray("Int32", "layer", [&](const Cell& c) { out = putInteger(out, c.layer); });
  cellArray("Int32", "fibre", [&](const Cell& c) { out = putInteger(out, c.fibre); });
  cellArray("Float64", "length_mm", [&](const Cell& c) {
    const Fibre& f = *c.points;
    double sum = 0;
    for (std::size_t i = 1; i < f.size(); ++i) {
      const double dx = f[i].x - f[i - 1].x, dy = f[i].y - f[i - 1].y, dz = f[i].z - f[i - 1].z;
      sum += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    out = std::to_chars(out, out + 32, sum).ptr;
  });
  out = putText(out,
                "      </CellData>\n      <Points>\n        <DataArray type=\"Float64\" "
                "Name=\"Points\" NumberOfComponents=\"3\" format=\"ascii\">\n");
  for (const Cell& c : cells)
    for (const Point3& p : *c.points) out = putPoint(out, p, ' ');
  out = putText(out, "        </DataArray>\n      </Points>\n");
  const auto connectivity = [&](const char* section, const std::vector<const Cell*>& group) {
    out = putText(out, "      <");
    out = putText(out, section);
    out = putText(out,
                  ">\n        <DataArray type=\"Int64\" Name=\"connectivity\" format=\"ascii\">\n");
    for (const Cell* c : group) {
      for (std::size_t k = 0; k < c->points->size(); ++k) {
        if (k) *out++ = ' ';
        out = putInteger(out, c->first + long(k));
      }
      *out++ = '\n';
    }
    out = putText(out,
                  "        </DataArray>\n        <DataArray type=\"Int64\" Name=\"offsets\" "
                  "format=\"ascii\">\n");
    long end = 0;
    for (const Cell* c : group) {
      end += long(c->points->size());
      out = putInteger(out, end);
      *out++ = '\n';
    }
    out = putText(out, "        </DataArray>\n      </");
    out = putText(out, section);
    out = putText(out, ">\n");
  };
  connectivity("Verts", verts);
  connectivity("Lines", lines);
  out = putText(out, "    </Piece>\n  </PolyData>\n</VTKFile>\n");
  return std::size_t(out - begin);
}

// the honest floor: read, format into one buffer, one write; the bytes must be the
// companion's (the conversion runs first and leaves its file)
void wholeJobFloor(benchmark::State& state, ExportFormat format,
                   std::size_t (*formatInto)(const FloorModel&, char*)) {
  scratch();
  std::string made;
  for (auto _ : state) {
    const FloorModel model = floorLoad(scratch().raw);
    made.resize(roomFor(model));
    made.resize(formatInto(model, made.data()));
    const int fd = open("floor.out", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (write(fd, made.data(), made.size()) != ssize_t(made.size())) std::abort();
    close(fd);
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(made.size()));
  std::string theirs;
  {
    const int fd = open(outputName(format), O_RDONLY);
    char buf[1 << 16];
    for (ssize_t n; fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0;) theirs.append(buf, n);
    if (fd >= 0) close(fd);
  }
  if (theirs != made) state.SkipWithError("the floor's bytes are not the conversion's");
}

void BM_ConvertCsv(benchmark::State& s) { convert(s, ExportFormat::csv); }
void BM_ConvertCsvFloor(benchmark::State& s) { wholeJobFloor(s, ExportFormat::csv, floorCsv); }
void BM_ConvertObj(benchmark::State& s) { convert(s, ExportFormat::obj); }
void BM_ConvertObjFloor(benchmark::State& s) { wholeJobFloor(s, ExportFormat::obj, floorObj); }
void BM_ConvertVtp(benchmark::State& s) { convert(s, ExportFormat::vtp); }
void BM_ConvertVtpFloor(benchmark::State& s) { wholeJobFloor(s, ExportFormat::vtp, floorVtp); }

double measureSum = 0;  // BM_Measure's, for its floor to check against

// what measure does: load, then every fibre's figures and their sums per layer
void BM_Measure(benchmark::State& state) {
  scratch();
  const LineOfAction axis{{0, 0, 0}, {1, 0, 0}};
  for (auto _ : state) {
    const Muscle muscle = load();
    double sum = 0;
    std::size_t measured = 0;
    for (const Head& head : muscle.heads)
      for (const Layer& layer : head.layers)
        for (const Fibre& fibre : layer.fibres) {
          const FibreMeasures m = measureFibre(fibre, &axis);
          if (!m.measured) continue;
          ++measured;
          sum += m.length + m.chord + m.straightness + m.curvature + m.pennation;
        }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(measured);
    measureSum = sum;
  }
}

// its floor: the whole job with code of its own, the file read by the floors' reader and
// every fibre's path length, turning, chord and angle to the line worked out by hand;
// the figures' sum must come out as measure's (the summary it prints is a few hundred
// bytes)
double floorMeasures(const FloorModel& m) {
  const auto len = [](double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); };
  const auto angle = [&](const double(&a)[3], const double(&b)[3]) {
    const double cx = a[1] * b[2] - a[2] * b[1], cy = a[2] * b[0] - a[0] * b[2],
                 cz = a[0] * b[1] - a[1] * b[0];
    return std::atan2(len(cx, cy, cz), a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
  };
  constexpr double kDegrees = 180 / 3.14159265358979323846;
  double sum = 0;
  for (const FloorHead& head : m.heads)
    for (const FloorLayer& layer : head)
      for (const Fibre& f : layer) {
        if (f.size() < 2) continue;
        double path = 0, turning = 0, previous[3] = {};
        bool hasPrevious = false;
        for (std::size_t i = 1; i < f.size(); ++i) {
          const double seg[3] = {f[i].x - f[i - 1].x, f[i].y - f[i - 1].y, f[i].z - f[i - 1].z};
          const double step = len(seg[0], seg[1], seg[2]);
          if (step == 0) continue;
          path += step;
          if (hasPrevious) turning += angle(previous, seg);
          for (int k = 0; k < 3; ++k) previous[k] = seg[k];
          hasPrevious = true;
        }
        if (!(path > 0)) continue;
        const double chord[3] = {f.back().x - f.front().x, f.back().y - f.front().y,
                                 f.back().z - f.front().z};
        const double c = len(chord[0], chord[1], chord[2]);
        double pennation = 0;
        if (c > 0) {
          const double a = angle(chord, {1, 0, 0}) * kDegrees;
          pennation = a > 90 ? 180 - a : a;
        }
        sum += path + c + std::min(1.0, c / path) + turning * kDegrees / path + pennation;
      }
  return sum;
}

void BM_MeasureFloor(benchmark::State& state) {
  scratch();
  double sum = 0;
  for (auto _ : state) {
    const FloorModel model = floorLoad(scratch().raw);
    sum = floorMeasures(model);
    benchmark::DoNotOptimize(sum);
  }
  if (measureSum == 0) {  // BM_Measure left out of the run: its figures once, untimed
    const Muscle muscle = load();
    const LineOfAction axis{{0, 0, 0}, {1, 0, 0}};
    for (const Head& head : muscle.heads)
      for (const Layer& layer : head.layers)
        for (const Fibre& fibre : layer.fibres) {
          const FibreMeasures m = measureFibre(fibre, &axis);
          if (m.measured)
            measureSum += m.length + m.chord + m.straightness + m.curvature + m.pennation;
        }
  }
  if (!(std::fabs(sum - measureSum) <= 1e-9 * std::fabs(measureSum)))
    state.SkipWithError("the floor's figures are not measure's");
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
