// the window loop with the arm read on its own thread, on the real binary: it sleeps when
// nothing changes, and no press is lost however long a frame takes (a 1 M point muscle)
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/file_watch.h"
#include "tests/support/gui_session.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_arm_process.h"

namespace {
// the processor time the process has used, by its own clock
double cpuSeconds(pid_t pid) {
  clockid_t clock;
  timespec t{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0) return -1;
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// what a thread that never sleeps gets of the processor on this machine right now: the
// scale a loop that never sleeps in the digitiser would show on. a loaded machine gives
// either less, so the one is judged against the other
struct Spinner {
  std::atomic<bool> stop{false};
  std::atomic<double> cpu{0};
  std::thread thread{[this] {
    clockid_t clock;
    pthread_getcpuclockid(pthread_self(), &clock);
    timespec t{};
    while (!stop.load(std::memory_order_relaxed)) {
      clock_gettime(clock, &t);
      cpu = double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
  }};
  ~Spinner() {
    stop = true;
    thread.join();
  }
};

// the digitiser's processor time over a stretch of wall time, and what a spinning thread
// got over the same stretch
struct Shares {
  double digitizer, spinner;
};
Shares cpuSharesOver(pid_t pid, int ms) {
  Spinner spin;
  poll(nullptr, 0, 50);  // the spinner under way
  const double before = cpuSeconds(pid), spinBefore = spin.cpu;
  poll(nullptr, 0, ms);  // the interval measured, not a wait for anything
  return {(cpuSeconds(pid) - before) * 1000.0 / ms, (spin.cpu - spinBefore) * 1000.0 / ms};
}

// one head, one layer, fibres of 50 points in a box around the origin
std::string bigPointFile(int fibres) {
  std::string f = "0.000000\n0.000000\n0.000000\nbig\n1\nh\n1\n" + std::to_string(fibres) + "\n";
  for (const char* r : {"10", "0", "0", "0", "0", "0", "0", "0", "10"})
    f += std::string(r) + ".000000\n";
  char line[64];
  for (int i = 0; i < fibres; ++i) {
    f += "50\n";
    for (int p = 0; p < 50; ++p) {
      const double v[3] = {-80 + (i % 200) * 0.8, p * 1.0, -80 + (i / 200) * 1.6 * 200 / fibres};
      for (double c : v) {
        snprintf(line, sizeof line, "%f\n", c);
        f += line;
      }
    }
  }
  return f;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}
}  // namespace

TEST(SamplingLoop, NothingChangingCostsNoProcessorTime) {
  XvfbServer x;
  ASSERT_FALSE(x.display().empty());
  for (bool withArm : {false, true}) {
    SCOPED_TRACE(withArm ? "with the virtual arm" : "without an arm");
    TempDir dir;
    std::unique_ptr<VirtualArmProcess> arm;
    if (withArm)
      arm = std::make_unique<VirtualArmProcess>(dir.path());
    else
      ASSERT_EQ(symlink("/nonexistent-serial-device", dir.file("COM1").c_str()), 0);
    ChildProcess digitizer({builtBinary("stelvane-digitizer")}, x.display(), dir.path());
    const std::string window = waitForWindow(x.display(), "Stelvane Digitizer Application");
    ASSERT_FALSE(window.empty()) << digitizer.stderrText();
    if (arm) {
      ASSERT_EQ(arm->command("wait 20"), "ok waited 20") << digitizer.stderrText();
    }
    // the muscle-name panel open, the arm still: the busy loop took most of a core here,
    // about what a spinning thread gets; sampling the arm alone takes a few per cent.
    // a loaded machine gives a loop that never sleeps less than 15 %, but not less than
    // half what the spinner gets beside it; start-up work on a loaded machine can reach
    // into a stretch, so the digitiser has a few stretches to show one quiet one
    const auto quiet = [](const Shares& s) {
      return s.digitizer < 0.15 && s.digitizer < 0.5 * s.spinner;
    };
    bool sawQuiet = false;
    std::string shares;
    for (int stretch = 0; stretch < 5 && !sawQuiet; ++stretch) {
      const Shares s = cpuSharesOver(digitizer.pid(), 1000);
      char line[100];
      std::snprintf(line, sizeof line, "digitiser %.3f of a processor, a spinning thread %.3f\n",
                    s.digitizer, s.spinner);
      shares += line;
      sawQuiet = quiet(s);
    }
    std::printf("%s", shares.c_str());
    EXPECT_TRUE(sawQuiet) << shares << digitizer.stderrText();
    ASSERT_TRUE(sendDeleteWindow(x.display(), window));
    EXPECT_EQ(digitizer.wait(), 0);
  }
}

TEST(SamplingLoop, ShortPressesBecomePointsWithAMillionPointsLoaded) {
  XvfbServer x;
  ASSERT_FALSE(x.display().empty());
  TempDir dir;
  // the sanitizer build, unoptimised, takes minutes over a million points: it checks the
  // same paths on a tenth of them
#ifdef __SANITIZE_ADDRESS__
  writeFile(dir.file("big.raw"), bigPointFile(2000));
#else
  writeFile(dir.file("big.raw"), bigPointFile(20000));
#endif
  VirtualArmProcess arm(dir.path());
  ASSERT_FALSE(arm.devicePath().empty());
  ChildProcess digitizer({builtBinary("stelvane-digitizer")}, x.display(), dir.path());
  const std::string window = waitForWindow(x.display(), "Stelvane Digitizer Application");
  ASSERT_FALSE(window.empty()) << digitizer.stderrText();
  ASSERT_EQ(arm.command("wait 5"), "ok waited 5") << digitizer.stderrText();

  // each step waits until the window shows it took the keys
  ASSERT_TRUE(nameMuscleAndFirstHead(x.display(), window));
  xdo(x.display(), "key r");
  std::string keys = "key --delay 5";
  for (int i = 0; i < 30; ++i) keys += " BackSpace";
  xdo(x.display(), keys);
  xdo(x.display(), "type --delay 10 big.raw");
  xdo(x.display(), "key Return");
  for (int i = 0; i < 1000; ++i) {
    if (digitizer.stderrText().find("Successfully loaded") != std::string::npos) break;
    ASSERT_EQ(arm.command("wait 10"), "ok waited 10");
  }
  ASSERT_NE(digitizer.stderrText().find("Successfully loaded"), std::string::npos)
      << digitizer.stderrText();

  // a fresh fibre (and a first autosave), then presses of 30 ms, then its end (the
  // fibre's presses are held longer: they are not what is judged)
  // (the load saved the work before it as recover1.raw: the alternation goes on at 2)
  ASSERT_EQ(arm.command("hold 2 300").substr(0, 21), "ok held 2 for 300 ms,");
  ASSERT_TRUE(waitForFile(dir.file("big/recover2.raw"), 60000)) << digitizer.stderrText();
  // "ok held 1 for 30 ms, N packets showed it": a press needs two samples in a row to
  // count; with fewer the machine held back the arm or the reading thread, and that press
  // cannot be judged. a busy machine gets more presses, until five could be judged
  constexpr int kJudgedWanted = 5, kMostPresses = 30;
  std::string held;
  int judged = 0, made = 0;
  while (judged < kJudgedWanted && made < kMostPresses) {
    ASSERT_EQ(arm.command("move " + std::to_string(280 + 3 * made) + " 0 100").substr(0, 2), "ok");
    const std::string r = arm.command("hold 1 30");
    ++made;
    held += r + "\n";
    long packets = 0;
    ASSERT_EQ(sscanf(r.c_str(), "ok held 1 for 30 ms, %ld packets showed it", &packets), 1) << r;
    if (packets >= 2) ++judged;
    ASSERT_EQ(arm.command("wait 4"), "ok waited 4");
  }
  std::printf("%d of %d presses showed in two packets or more and are judged\n", judged, made);
  ASSERT_GT(judged, 0) << "not one press could be judged on this machine:\n" << held;
  ASSERT_EQ(arm.command("hold 2 300").substr(0, 21), "ok held 2 for 300 ms,");
  ASSERT_TRUE(waitForFile(dir.file("big/recover1.raw"), 60000)) << digitizer.stderrText();

  // the file ends with the traced fibre and the empty one opened after it
  const std::vector<std::string> lines = linesOf(readFile(dir.file("big/recover1.raw")));
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(lines.back(), "0");
  // the traced fibre's point count stands 3 lines a point before that
  int captured = -1;
  for (int n = 0; n <= made; ++n) {
    const size_t at = lines.size() - 2 - size_t(3 * n);
    if (at < lines.size() && lines[at] == std::to_string(n)) captured = n;
  }
  EXPECT_GE(captured, judged) << held << digitizer.stderrText();
  EXPECT_LE(captured, made);

  ASSERT_TRUE(sendDeleteWindow(x.display(), window));
  EXPECT_EQ(digitizer.wait(), 0);
}
