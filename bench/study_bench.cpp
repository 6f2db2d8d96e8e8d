// a study of many specimens: 20 specimens x 3 muscles of about 100 k points each, written
// once per run with a study table (masses, head masses, fixation, densities, sarcomere
// lengths, free columns). `stelvane report --study` (page and tables) is timed beside
// `stelvane measure --study` on the same table, its floor, the two in turn in each
// iteration so the machine's load falls on both alike. then the page opened in headless
// Chromium until every plot is drawn, beside the same browser opening its floor page.
// the work is minutes on two cores (measure alone is about 2 s of CPU a file, most of it
// the alpha shapes), so each program runs once a repetition and the page opens once.
//   study_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "files/raw_file.h"
#include "model/log_message.h"
#include "model/muscle/muscle.h"

namespace {
constexpr int kSpecimens = 20;
constexpr int kPointsPerFibre = 50;
constexpr int kFibresPerMuscle = 2000;  // 100 k points a muscle

struct MuscleKind {
  const char* name;
  std::vector<std::string> heads;
  int layers;
};
const std::vector<MuscleKind>& kinds() {
  static const std::vector<MuscleKind> k = {{"soleus", {"anterior", "posterior"}, 3},
                                            {"gastrocnemius", {"medial", "lateral"}, 2},
                                            {"tibialis anterior", {"superficial", "deep"}, 2}};
  return k;
}

// a bipennate muscle along x: each head's fibres leave the central aponeurosis (z = 0) at
// its pennation angle for the superficial one (z = +-depth, every other head mirrored),
// slightly bowed, digitised with 0.1 mm of noise; layers side by side along y. the angle,
// depth and length vary by specimen, so the figures across specimens have a spread. as the
// digitiser traces it: a layer followed by another ends on an empty fibre
void writeMuscle(const std::string& path, const MuscleKind& kind, int specimen, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0, 0.1);
  Muscle muscle;
  muscle.name = kind.name;
  const int heads = int(kind.heads.size());
  const int perLayer = kFibresPerMuscle / (heads * kind.layers);
  const double length = 140 + 3 * specimen, depth = 10 + 0.2 * specimen;
  for (int h = 0; h < heads; ++h) {
    appendHead(muscle).name = kind.heads[std::size_t(h)];
    const double theta = (16 + 4 * h + 0.3 * specimen) * 3.14159265358979 / 180;
    const double sign = h % 2 ? -1 : 1, fibre = depth / std::sin(theta);
    const double run = length - fibre * std::cos(theta);
    const int columns = 40, rows = (perLayer + columns - 1) / columns;
    for (int l = 0; l < kind.layers; ++l) {
      if (l > 0) appendLayer(muscle);
      std::vector<Fibre>& fibres = muscle.heads.back().layers.back().fibres;
      for (int f = 0; f < perLayer; ++f) {
        if (f > 0) fibres.emplace_back();
        const double x0 = run * (f % columns) / (columns - 1),
                     y0 = 30.0 * l + 25.0 * (f / columns) / rows;
        const double bow = 0.05 * fibre * std::uniform_real_distribution<double>(0.2, 1)(random);
        for (int k = 0; k < kPointsPerFibre; ++k) {
          const double t = double(k) / (kPointsPerFibre - 1), s = fibre * t;
          const double b = bow * std::sin(3.14159265358979 * t);
          fibres.back().push_back(
              {x0 + s * std::cos(theta) - b * std::sin(theta) + noise(random), y0 + noise(random),
               sign * (s * std::sin(theta) + b * std::cos(theta)) + noise(random)});
        }
      }
    }
  }
  if (!exportRaw(muscle, "muscle.raw", {0, 0, 0})) std::abort();
  std::filesystem::rename(std::string(kind.name) + "/muscle.raw", path);
  std::filesystem::remove(kind.name);
}

std::string number(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// the table as a spreadsheet saves it: every specimen's three muscles, masses weighed,
// the gastrocnemius' heads weighed apart, fixation (a measured density for a few),
// sarcomere lengths (the soleus' posterior head apart; two specimens not measured)
std::string studyTable() {
  std::string t =
      "file,specimen,side,muscle,mass_g,head_mass_g:medial,head_mass_g:lateral,fixation,"
      "density_g_cm3,sarcomere_um,sarcomere_um:posterior,age,sex,notes\n";
  for (int s = 0; s < kSpecimens; ++s)
    for (std::size_t m = 0; m < kinds().size(); ++m) {
      const std::string id = "S" + std::to_string(101 + s);
      const bool gastrocnemius = m == 1, soleus = m == 0;
      const double grams = 60 + 4 * s + 35 * double(m);
      t += id + "/" + kinds()[m].name + ".raw," + id + "," + (s % 2 ? "left" : "right") + "," +
           kinds()[m].name + "," + number(grams) + "," +
           (gastrocnemius ? number(0.55 * grams) + "," + number(0.45 * grams) : ",") + "," +
           (s % 3 ? "formaldehyde" : "fresh") + "," + (s % 7 == 3 ? "1.07" : "") + "," +
           (s == 4 || s == 11 ? "" : number(2.3 + 0.04 * s + 0.1 * double(m))) + "," +
           (soleus && s != 4 && s != 11 ? number(2.5 + 0.03 * s) : "") + "," +
           std::to_string(55 + s % 30) + "," + (s % 2 ? "F" : "M") + ",\"donor " +
           std::to_string(s + 1) + ", dissected\"\n";
    }
  return t;
}

struct Study {
  std::string path;
  Study() {
    char tmpl[] = "/tmp/sv-study-bench-XXXXXX";
    path = mkdtemp(tmpl);
    if (chdir(path.c_str()) != 0) std::abort();
    setLogSink([](const char*) {});
    for (int s = 0; s < kSpecimens; ++s) {
      const std::string id = "S" + std::to_string(101 + s);
      std::filesystem::create_directory(id);
      for (std::size_t m = 0; m < kinds().size(); ++m)
        writeMuscle(id + "/" + kinds()[m].name + ".raw", kinds()[m], s, unsigned(7 * s + m));
    }
    std::ofstream("study.csv") << studyTable();
  }
  ~Study() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};
Study& study() {
  static Study s;
  return s;
}

const std::vector<std::string> kAxis = {"--axis", "0", "0", "0", "1", "0", "0"};

struct Run {
  double wall = 0, cpu = 0;  // seconds; cpu: the child's user and system time
  bool ok = false;
};

// the program as a user runs it, its output to /dev/null and its complaints to a file
Run runStelvane(std::vector<std::string> args) {
  args.insert(args.begin(), SV_STELVANE);
  args.insert(args.end(), kAxis.begin(), kAxis.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    dup2(open("/dev/null", O_WRONLY), 1);
    dup2(open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666), 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage used{};
  Run r;
  r.ok = child > 0 && wait4(child, &status, 0, &used) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
  r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto seconds = [](timeval t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); };
  r.cpu = seconds(used.ru_utime) + seconds(used.ru_stime);
  return r;
}

const std::vector<std::string> kReport = {"report",    "--study", "study.csv", "-o",
                                          "page.html", "--csv",   "tables"};

// the goal's ratio: report over measure, the two in turn on the same table; the iteration's
// time is report's, measure's beside it as counters
void BM_StudyReportBesideMeasure(benchmark::State& state) {
  study();
  double report = 0, measure = 0, reportCpu = 0, measureCpu = 0;
  for (auto _ : state) {
    Run m, r;
    if (!(m = runStelvane({"measure", "--study", "study.csv"})).ok ||
        !(r = runStelvane(kReport)).ok) {
      std::ifstream err("stderr.txt");
      std::string why((std::istreambuf_iterator<char>(err)), {});
      state.SkipWithError(("stelvane failed: " + why.substr(0, 400)).c_str());
      return;
    }
    state.SetIterationTime(r.wall);
    report += r.wall, measure += m.wall, reportCpu += r.cpu, measureCpu += m.cpu;
  }
  const double n = double(state.iterations());
  state.counters["measure_s"] = measure / n;
  state.counters["x_measure"] = report / measure;
  state.counters["cpu_report_s"] = reportCpu / n;
  state.counters["cpu_measure_s"] = measureCpu / n;
  state.counters["cpu_x_measure"] = reportCpu / measureCpu;
  state.counters["page_MB"] = double(std::filesystem::file_size("page.html")) / 1e6;
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// the page's own scripts set data-drawn (and data-specimen-drawn) on the root element when
// every plot is drawn (a 3-D view counts once it has its canvas); this watcher, put at the
// head's start, says so on the console with the counts and how many WebGL contexts the
// browser took back meanwhile (Chromium keeps 16 a page), which it writes to its
// standard error as it happens
std::string withWatcher(const std::string& page) {
  const bool specimens = page.find("data-specimen-drawn") != std::string::npos;
  const std::string watcher =
      std::string("<script>var svSpecimens=") + (specimens ? "true" : "false") +
      ",svLost=0;addEventListener('webglcontextlost',function(){++svLost;},true);"
      "new MutationObserver(function(){var r=document.documentElement;"
      "if(r.hasAttribute('data-errors'))console.log('sv-errors '+r.getAttribute('data-errors'));"
      "if(!r.hasAttribute('data-drawn')||(svSpecimens&&!r.hasAttribute('data-specimen-drawn')))"
      "return;"
      "console.log('sv-drawn '+r.getAttribute('data-drawn')+' of '+r.getAttribute('data-plots')+"
      "' '+(r.getAttribute('data-specimen-drawn')||0)+' of '+"
      "(r.getAttribute('data-specimen-plots')||0)+', '+svLost+' WebGL contexts "
      "lost');}).observe(document.documentElement,"
      "{attributes:true});</script>";
  const std::string charset = "<meta charset=\"utf-8\">";
  const std::size_t head = page.find(charset);
  if (head == std::string::npos) std::abort();
  const std::size_t at = head + charset.size();
  return page.substr(0, at) + watcher + page.substr(at);
}

void ensurePage() {
  study();
  if (!std::filesystem::exists("page.html") && !runStelvane(kReport).ok) std::abort();
}

// floor: same browser, same bytes: this page's head (charting library), one small plot, a comment
std::string floorPage(std::size_t bytes) {
  const std::string page = readAll("page.html");
  const std::size_t end = page.find("</head>");
  if (end == std::string::npos) std::abort();
  std::string f = page.substr(0, end) +
                  "</head><body><div class=\"plot\" id=\"one\"></div><script>"
                  "Plotly.newPlot('one',[{type:'histogram',x:[1,2,2,3,3,3]}],{}).then(function(){"
                  "document.documentElement.setAttribute('data-plots','1');"
                  "document.documentElement.setAttribute('data-drawn','1');});</script>\n<!-- ";
  const std::string close = " -->\n</body></html>\n";
  if (f.size() + close.size() < bytes) f.append(bytes - f.size() - close.size(), 'x');
  return f + close;
}

struct Opened {
  double seconds = 0;
  std::string said;  // the watcher's line, or why there is none
};

// headless Chromium as the tests start it (a fresh profile each time), from the start of
// the process to the watcher's line (10 minutes at most); then its process group is ended
Opened openInBrowser(const std::string& page) {
  constexpr double kDeadline = 600;
  std::filesystem::remove_all("profile");
  int pipe[2];
  if (::pipe(pipe) != 0) std::abort();
  std::vector<std::string> args = {"/usr/bin/chromium",
                                   "--headless",
                                   "--no-sandbox",
                                   "--disable-gpu",
                                   "--enable-unsafe-swiftshader",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + study().path + "/profile",
                                   "--window-size=1280,800",
                                   "--enable-logging=stderr",
                                   "--v=0",
                                   "file://" + study().path + "/" + page};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    dup2(open("/dev/null", O_WRONLY), 1);
    dup2(pipe[1], 2);
    close(pipe[0]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipe[1]);
  Opened o{0, "the plots not drawn within 600 s"};
  std::string seen;
  const auto since = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  for (;;) {
    pollfd p{pipe[0], POLLIN, 0};
    if (poll(&p, 1, int(1000 * std::max(0.0, kDeadline - since()))) <= 0) break;
    char buf[4096];
    const ssize_t n = read(pipe[0], buf, sizeof buf);
    if (n <= 0) {
      o.said = "the browser ended: " + seen.substr(seen.size() > 600 ? seen.size() - 600 : 0);
      break;
    }
    seen.append(buf, std::size_t(n));
    const std::size_t at = seen.find("\"sv-");
    if (at != std::string::npos && seen.find('"', at + 1) != std::string::npos) {
      o.seconds = since();
      o.said = seen.substr(at + 1, seen.find('"', at + 1) - at - 1);
      break;
    }
  }
  kill(-child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  close(pipe[0]);
  return o;
}

void browse(benchmark::State& state, const std::string& page) {
  std::string said;
  for (auto _ : state) {
    const Opened o = openInBrowser(page);
    said = o.said;
    if (said.rfind("sv-drawn", 0) != 0) {
      state.SkipWithError(said.c_str());
      return;
    }
    state.SetIterationTime(o.seconds);
  }
  state.SetLabel(said);
  state.counters["page_MB"] = double(std::filesystem::file_size(page)) / 1e6;
}

void BM_StudyPageOpens(benchmark::State& state) {
  ensurePage();
  std::ofstream("watched.html") << withWatcher(readAll("page.html"));
  browse(state, "watched.html");
}

void BM_StudyPageOpensFloor(benchmark::State& state) {
  ensurePage();
  std::ofstream("floor.html") << withWatcher(floorPage(std::filesystem::file_size("page.html")));
  browse(state, "floor.html");
}

BENCHMARK(BM_StudyReportBesideMeasure)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_StudyPageOpens)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_StudyPageOpensFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
}  // namespace

BENCHMARK_MAIN();
