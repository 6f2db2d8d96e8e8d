// closing while the work cannot be saved (here the muscle folder cannot be made: a file
// has its name, which binds even the superuser) never drops it. the real binary under a
// private X server: the window stays open once with the save panel, which saves elsewhere;
// a second close request, or a stop signal, ends the process with one last try into a
// fallback file in the working directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/raw_file.h"
#include "model/log_message.h"
#include "tests/support/file_watch.h"
#include "tests/support/gui_session.h"
#include "tests/support/points_in_file.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"

namespace {
constexpr int kTimeoutMs = 30000;
constexpr int H = 480;

bool isText(Pixel p) { return p == Pixel{51, 51, 51}; }  // the overlay's grey, 0.2
bool isRed(Pixel p) { return colourIs(p, 0.8, 0.05, 0.05); }

// the last save's place on the status line, right of the arm's text
int saveRowPixels(const WindowPixels& p, bool (*test)(Pixel)) {
  return p.count(270, H - 16, 610, H, test);
}

// the files of the working directory whose names begin with prefix
std::vector<std::string> filesStarting(const TempDir& dir, const std::string& prefix) {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path().string());
  return found;
}

// the digitiser on a muscle "m" of two points whose folder cannot be made, with a layer
// added (a change to save); no arm, no terminal
// nowhere: no fallback place takes the work either. the fallback file in the working
// directory meets a file size limit (the muscle is larger), and HOME is a file
struct Session {
  explicit Session(bool nowhere = false) {
    std::string fibre = "2\n1\n2\n3\n4\n5\n6\n";
    if (nowhere) {
      fibre = "3000\n";
      for (int k = 0; k < 3000; ++k) fibre += std::to_string(k) + ".5\n2.25\n3.125\n";
    }
    writeFile(dir.file("day1.raw"),
              "0.000000\n0.000000\n0.000000\nm\n1\nh\n1\n2\n10\n0\n0\n0\n0\n0\n0\n0\n10\n" + fibre +
                  "0\n");
    writeFile(dir.file("m"), "a file where the muscle folder should be");
    writeFile(dir.file("home"), "a file where the home folder should be");
    if (x.display().empty()) return;
    // the child is made under the limit and with that HOME; the test keeps its own
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    rlimit was{};
    getrlimit(RLIMIT_FSIZE, &was);
    if (nowhere) {
      rlimit limited = was;
      limited.rlim_cur = 64 * 1024;  // the muscle's file is about 90 kB; the messages fit
      setrlimit(RLIMIT_FSIZE, &limited);
      setenv("HOME", dir.file("home").c_str(), 1);
    }
    digitizer = std::make_unique<ChildProcess>(
        std::vector<std::string>{builtBinary("stelvane-digitizer"), "--open", "day1.raw"},
        x.display(), dir.path());
    setrlimit(RLIMIT_FSIZE, &was);
    setenv("HOME", home.c_str(), 1);
    window = waitForWindow(x.display(), "Stelvane Digitizer Application");
    if (window.empty() || !told("Successfully loaded recovery file day1.raw.")) return;
    // the change is in before the close request is sent: the status line says so
    const int before = saveRowPixels(
        until([](const WindowPixels& p) { return saveRowPixels(p, isText) > 0; }), isText);
    xdo(x.display(), "windowfocus --sync " + window);
    xdo(x.display(), "key l");
    ready = saveRowPixels(
                until([&](const WindowPixels& p) { return saveRowPixels(p, isText) > before; }),
                isText) > before;
  }
  std::string log() const { return digitizer ? digitizer->stderrText() : "no digitiser"; }
  bool told(const std::string& text) {
    return waitForText(digitizer->stderrPath(), text, 1, kTimeoutMs);
  }
  WindowPixels until(const std::function<bool(const WindowPixels&)>& test) {
    return waitForPixels(x.display(), window, test);
  }
  bool close() { return sendDeleteWindow(x.display(), window); }
  // the first close request is refused: the reason in red on the status line, the panel
  bool refused() {
    if (!close() || !told("Not closed: could not save m/recover1.raw: Not a directory."))
      return false;
    const WindowPixels p = until([](const WindowPixels& q) {
      return panelTitleTextPixels(q) > 0 && saveRowPixels(q, isRed) > 0;
    });
    return panelTitleTextPixels(p) > 0 && saveRowPixels(p, isRed) > 0 && digitizer->running();
  }

  XvfbServer x;
  TempDir dir;
  std::unique_ptr<ChildProcess> digitizer;
  std::string window;
  bool ready = false;
};

TEST(FailedSaveOnClose, TheWindowStaysOpenAndItsPanelSavesElsewhere) {
  Session s;
  ASSERT_TRUE(s.ready) << s.log();
  ASSERT_TRUE(s.refused()) << s.log();
  // the panel offers a fallback file in the working directory: Enter takes it
  xdo(s.x.display(), "key Return");
  ASSERT_TRUE(s.told("Saved the muscle to m unsaved ")) << s.log();
  const std::vector<std::string> saved = filesStarting(s.dir, "m unsaved ");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(pointsIn(saved[0]), 2);
  // nothing is left unsaved: the next request closes
  ASSERT_TRUE(s.close());
  EXPECT_EQ(s.digitizer->wait(), 0) << s.log();
  EXPECT_EQ(filesStarting(s.dir, "m unsaved ").size(), 1u);
}

TEST(FailedSaveOnClose, ASecondRequestOrAStopSignalEndsWithAFallbackFile) {
  for (int how : {0, SIGTERM}) {
    SCOPED_TRACE(how);
    Session s;
    ASSERT_TRUE(s.ready) << s.log();
    if (how == 0) {
      ASSERT_TRUE(s.refused()) << s.log();
      ASSERT_TRUE(s.close());
      EXPECT_EQ(s.digitizer->wait(), 0) << s.log();
    } else {
      ASSERT_EQ(kill(s.digitizer->pid(), how), 0);
      EXPECT_EQ(s.digitizer->wait(), 128 + how) << s.log();
    }
    const std::vector<std::string> saved = filesStarting(s.dir, "m unsaved ");
    ASSERT_EQ(saved.size(), 1u) << s.log();
    EXPECT_EQ(pointsIn(saved[0]), 2);
    const std::string name = std::filesystem::path(saved[0]).filename().string();
    EXPECT_NE(s.log().find("The recovery file could not be written: saved the work to " + name +
                           " instead.\n"),
              std::string::npos)
        << s.log();
  }
}

// nowhere to save at all: the close that would end the program keeps the window with the
// reason; the next quits, saying what was lost and where it tried, with a failing status.
// a stop signal ends it by the signal, saying the same
TEST(FailedSaveOnClose, NowhereToSaveKeepsTheWindowAndEndsLoudly) {
  for (int how : {0, SIGTERM}) {
    SCOPED_TRACE(how);
    Session s(true);
    ASSERT_TRUE(s.ready) << s.log();
    ASSERT_TRUE(s.refused()) << s.log();
    ASSERT_TRUE(s.close());
    ASSERT_TRUE(s.told("Not closed: nowhere to save. Lost: the changes to muscle \"m\""))
        << s.log();
    // still there, the panel open for another place
    const WindowPixels p =
        s.until([](const WindowPixels& q) { return panelTitleTextPixels(q) > 0; });
    EXPECT_GT(panelTitleTextPixels(p), 0);
    EXPECT_TRUE(s.digitizer->running());
    if (how == 0) {
      ASSERT_TRUE(s.close());
      EXPECT_EQ(s.digitizer->wait(), 1) << s.log();
    } else {
      ASSERT_EQ(kill(s.digitizer->pid(), how), 0);
      EXPECT_EQ(s.digitizer->wait(), 128 + how) << s.log();
    }
    // the last words on the way out: what, and every place tried with its reason
    const std::string log = s.log();
    const std::size_t last = log.rfind("\nLost: the changes to muscle \"m\" (1 head, 3000 points)");
    ASSERT_NE(last, std::string::npos) << log;
    const std::string words = log.substr(last);
    EXPECT_NE(words.find("since it was opened or started. Tried m/recover"), std::string::npos)
        << words;
    EXPECT_NE(words.find(".raw (Not a directory), m unsaved "), std::string::npos) << words;
    EXPECT_NE(words.find(".raw (File too large), " + s.dir.file("home") + "/m unsaved "),
              std::string::npos)
        << words;
    EXPECT_NE(words.find(".raw (Not a directory)."), std::string::npos) << words;
    EXPECT_TRUE(filesStarting(s.dir, "m unsaved ").empty());
  }
}

// a file size limit (a quota, a full disk's cousin) fails the save with the reason; it
// does not end the process with the work unsaved
TEST(FailedSaveOnClose, AFileSizeLimitFailsTheSaveAndTheProcessGoesOn) {
  XvfbServer x;
  ASSERT_FALSE(x.display().empty());
  TempDir dir;
  std::string file = "0\n0\n0\nbig\n1\nh\n1\n1\n10\n0\n0\n0\n0\n0\n0\n0\n10\n400\n";
  for (int k = 0; k < 400; ++k) file += std::to_string(k) + ".5\n2.25\n3.125\n";
  writeFile(dir.file("big.raw"), file);
  // the child is made under the limit; the test's own files are not
  rlimit was{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
  rlimit limited = was;
  limited.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  ChildProcess digitizer({builtBinary("stelvane-digitizer"), "--open", "big.raw"}, x.display(),
                         dir.path());
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &was), 0);
  const std::string window = waitForWindow(x.display(), "Stelvane Digitizer Application");
  ASSERT_FALSE(window.empty()) << digitizer.stderrText();
  ASSERT_TRUE(waitForText(digitizer.stderrPath(), "Successfully loaded recovery file big.raw.", 1,
                          kTimeoutMs));
  xdo(x.display(), "windowfocus --sync " + window);
  xdo(x.display(), "key s");
  ASSERT_TRUE(waitForText(digitizer.stderrPath(),
                          "Could not export RAW to big/recover1.raw: File too large.", 1,
                          kTimeoutMs))
      << digitizer.stderrText();
  EXPECT_TRUE(digitizer.running());
  ASSERT_EQ(kill(digitizer.pid(), SIGTERM), 0);
  EXPECT_EQ(digitizer.wait(), 128 + SIGTERM);
}
}  // namespace
