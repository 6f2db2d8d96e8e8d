// on the real binary under a private X server with real key and mouse events: looking at
// the muscle (orbit, zoom, pan, arrows, Tab, a head tab) changes nothing that a close would
// save; a rename is saved at once and its undo names both names; a deletion's question
// leaves the window when its time is up or another key comes; the window opens at a size
// that suits the screen; a load fits the camera but keeps the scene export's origin.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "files/file_io.h"
#include "files/muscle_folder.h"
#include "files/raw_file.h"
#include "files/scene_file.h"
#include "model/log_message.h"
#include "tests/support/file_watch.h"
#include "tests/support/gui_session.h"
#include "tests/support/offline_app.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"

namespace {
constexpr int kTimeoutMs = 30000;
const char* const kTitle = "Stelvane Digitizer Application";
const Point3 kFileCentre{12.5, -3, 40};

// muscle "m": head A with two layers, head B with one; saved as m/start.raw with the view
// centre kFileCentre
void writeStartFile(const std::string& dir) {
  auto editor = twoHeadsTraced();
  ScopedChdir in(dir);
  ASSERT_TRUE(exportRaw(editor->muscle(), "start.raw", kFileCentre));
}

std::set<std::string> filesIn(const std::string& folder) {
  std::vector<FolderEntry> entries;
  folderEntries(folder.c_str(), entries);
  std::set<std::string> names;
  for (const FolderEntry& e : entries) names.insert(e.name);
  return names;
}

std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// the text after the last `before` up to the next ".\n": a path a message names
std::string lastNamed(const std::string& log, const std::string& before) {
  const std::size_t at = log.rfind(before);
  if (at == std::string::npos) return "";
  const std::size_t from = at + before.size();
  return log.substr(from, log.find(".\n", from) - from);
}

// the digitiser on the muscle of m/start.raw, with no arm
struct OnTheWindow : ::testing::Test {
  XvfbServer x;
  TempDir dir;
  std::unique_ptr<ChildProcess> digitizer;
  std::string window;

  void start() {
    ASSERT_FALSE(x.display().empty());
    writeStartFile(dir.path());
    ASSERT_EQ(symlink("/nonexistent-serial-device", dir.file("COM1").c_str()), 0);
    digitizer = std::make_unique<ChildProcess>(
        std::vector<std::string>{builtBinary("stelvane-digitizer"), "--open", "m/start.raw"},
        x.display(), dir.path());
    window = waitForWindow(x.display(), kTitle);
    ASSERT_FALSE(window.empty()) << digitizer->stderrText();
    xdo(x.display(), "windowfocus --sync " + window);
    waitForMessage("Successfully loaded recovery file");
  }
  void keys(const std::string& k) { xdo(x.display(), "key " + k); }
  void waitForMessage(const std::string& text, int times = 1) {
    ASSERT_TRUE(waitForText(digitizer->stderrPath(), text, times, kTimeoutMs))
        << digitizer->stderrText();
  }
  // the window has taken every event sent so far: a key whose answer is a message
  void settle() {
    const int seen = count(digitizer->stderrText(), "Nothing to redo.");
    keys("ctrl+y");
    waitForMessage("Nothing to redo.", seen + 1);
  }
};

TEST_F(OnTheWindow, LookingAroundLeavesNothingToSaveAtTheClose) {
  ASSERT_NO_FATAL_FAILURE(start());
  const std::set<std::string> before = filesIn(dir.file("m"));
  // orbit (left), zoom (right) and pan (middle) drags over the view
  for (const int button : {1, 3, 2}) {
    xdo(x.display(), "mousemove --window " + window + " 300 300 mousedown " +
                         std::to_string(button) + " mousemove --window " + window +
                         " 380 340 mouseup " + std::to_string(button));
  }
  // every way of moving about the muscle, a head tab click among them
  keys("Tab Tab Up Down Left Right Left");
  xdo(x.display(), "mousemove --window " + window + " 100 20 click 1");
  settle();
  ASSERT_TRUE(sendDeleteWindow(x.display(), window));
  EXPECT_EQ(digitizer->wait(), 0) << digitizer->stderrText();
  EXPECT_EQ(filesIn(dir.file("m")), before);
  EXPECT_EQ(count(digitizer->stderrText(), "Saved "), 0) << digitizer->stderrText();
}

TEST_F(OnTheWindow, ARenameIsSavedAtOnceAndItsUndoNamesBothNames) {
  ASSERT_NO_FATAL_FAILURE(start());
  // head 1 "A" becomes "medial"
  keys("Tab n BackSpace");
  xdo(x.display(), "type medial");
  keys("Return");
  waitForMessage("Renamed head 1 from \"A\" to \"medial\". Ctrl+Z undoes it.");
  // saved before the message: a kill now keeps the new name in the newest recovery file
  const std::string saved = lastNamed(digitizer->stderrText(), "Saved ");
  ASSERT_FALSE(saved.empty()) << digitizer->stderrText();
  {
    setLogSink([](const char*) {});
    Muscle back;
    Point3 centre;
    ASSERT_TRUE(importRaw(dir.file(saved), back, centre));
    setLogSink(nullptr);
    EXPECT_EQ(back.heads[0].name, "medial");
    EXPECT_EQ(centre, kFileCentre);  // the file's origin, kept through the load's fit
  }
  keys("ctrl+z");
  waitForMessage("Undid: renamed head 1 from \"medial\" back to \"A\". Ctrl+Y redoes it.");
  keys("ctrl+y");
  waitForMessage("Redid: renamed head 1 from \"A\" to \"medial\". Ctrl+Z undoes it.");
  // the muscle's own name, from the file's
  keys("m ctrl+u");
  xdo(x.display(), "type 'flexor test'");
  keys("Return");
  waitForMessage("Renamed the muscle from \"m\" to \"flexor test\"");
  keys("ctrl+z");
  waitForMessage("Undid: renamed the muscle from \"flexor test\" back to \"m\".");

  // killed, not closed: only what was saved at once is left
  kill(digitizer->pid(), SIGKILL);
  digitizer->wait();
  ScopedChdir in(dir.path());
  const std::string newest = newestRecoveryFile("m");
  setLogSink([](const char*) {});
  Muscle back;
  Point3 centre;
  ASSERT_TRUE(importRaw(newest, back, centre)) << newest;
  setLogSink(nullptr);
  EXPECT_EQ(back.name, "m");
  EXPECT_EQ(back.heads[0].name, "medial");
}

// the question's grey text in the band of messages above the status line
int messageTextPixels(const WindowPixels& p) {
  return p.count(0, p.height() - 140, p.width() - 40, p.height() - 30, [](Pixel c) {
    return c == Pixel{51, 51, 51};
  });
}

TEST_F(OnTheWindow, ADeletionsQuestionGoesWhenItsTimeIsUpOrAnotherKeyComes) {
  ASSERT_NO_FATAL_FAILURE(start());
  keys("Tab");  // head 1, two layers
  const int none = messageTextPixels(WindowPixels::grab(x.display(), window));
  const auto shown = [&](const WindowPixels& p) { return messageTextPixels(p) > none + 100; };
  const auto gone = [&](const WindowPixels& p) { return messageTextPixels(p) <= none + 20; };
  struct Case {
    const char* name;
    const char* after;  // the key that ends the question ("" : none, the time runs out)
  };
  for (const Case& c :
       {Case{"another key", "Left"}, Case{"time up", ""}, Case{"answered", "shift+Delete"}}) {
    SCOPED_TRACE(c.name);
    const int told = count(digitizer->stderrText(), "Press Shift+Delete again");
    keys("shift+Delete");
    waitForMessage("Press Shift+Delete again within 5 seconds", told + 1);
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(shown(waitForPixels(x.display(), window, shown)));
    if (*c.after) {
      // gone with the frame that answers the key, not seconds later with its time
      keys(c.after);
      EXPECT_TRUE(gone(waitForStill(x.display(), window, 1000)));
    } else {
      ASSERT_TRUE(gone(waitForPixels(x.display(), window, gone)));
      EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::seconds(4));
    }
  }
  EXPECT_EQ(count(digitizer->stderrText(), "Deleted layer"), 1);
}

TEST_F(OnTheWindow, ALoadFitsTheCameraButKeepsTheExportsOrigin) {
  ASSERT_NO_FATAL_FAILURE(start());
  // the scene the session that saved the file would have exported: its own view centre
  std::string expected;
  {
    TempDir elsewhere;
    ScopedChdir in(elsewhere.path());
    setLogSink([](const char*) {});
    Muscle back;
    Point3 centre;
    ASSERT_TRUE(importRaw(dir.file("m/start.raw"), back, centre));
    const SceneExportResult r = writeSceneFile(back, centre);
    setLogSink(nullptr);
    ASSERT_TRUE(r);
    expected = readText(r.path);
  }
  // the header's second line names the file with its time; the rest must match
  const auto body = [](const std::string& scene) { return scene.substr(scene.find("\n", 25)); };
  std::vector<std::string> scenes;
  const auto exportScene = [&] {
    const int told = count(digitizer->stderrText(), "Successfully exported PA to ");
    keys("e");
    waitForMessage("Successfully exported PA to ", told + 1);
    scenes.push_back(
        readText(dir.file(lastNamed(digitizer->stderrText(), "Successfully exported PA to "))));
  };
  exportScene();  // after the load at start-up
  keys("r ctrl+u");
  xdo(x.display(), "type m/start.raw");
  keys("Return");
  waitForMessage("Successfully loaded recovery file m/start.raw", 2);
  exportScene();  // after a load from the panel
  keys("c");      // the stylus tip (the origin, with no arm) becomes the origin
  exportScene();
  EXPECT_EQ(body(scenes[0]), body(expected));
  EXPECT_EQ(body(scenes[1]), body(expected));
  EXPECT_NE(body(scenes[2]), body(expected));
}

TEST(StartWindowSize, MostOfTheScreenUnlessGeometrySaysOtherwise) {
  XvfbServer x(1920, 1080);
  ASSERT_FALSE(x.display().empty());
  TempDir dir;
  ASSERT_EQ(symlink("/nonexistent-serial-device", dir.file("COM1").c_str()), 0);
  ChildProcess digitizer({builtBinary("stelvane-digitizer"), kScreenSizedWindow}, x.display(),
                         dir.path());
  const std::string window = waitForWindow(x.display(), kTitle);
  ASSERT_FALSE(window.empty()) << digitizer.stderrText();
  const std::string geometry = runOnDisplay(x.display(), "xdotool getwindowgeometry " + window);
  EXPECT_NE(geometry.find("Geometry: 1536x864"), std::string::npos) << geometry;
}
}  // namespace
