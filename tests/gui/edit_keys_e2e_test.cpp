// the editing keys on the real binary under a private X server, with real key events:
// each key does its edit, a layer or head goes only at the second press, Ctrl+Z brings a
// deletion back, and after each step the newest recovery file holds the muscle the window
// shows. the muscle comes from a point file (--open); no arm is needed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "files/raw_file.h"
#include "model/log_message.h"
#include "tests/support/file_watch.h"
#include "tests/support/gui_session.h"
#include "tests/support/offline_app.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"

namespace {
constexpr int kTimeoutMs = 30000;

// heads with their layers' point counts per fibre: "A:[3,3,0][3,0] B:[2,0]"
std::string summary(const Muscle& muscle) {
  std::string s;
  for (std::size_t h = 0; h < muscle.heads.size(); ++h) {
    s += (h ? " " : "") + muscle.heads[h].name + ":";
    for (const Layer& l : muscle.heads[h].layers) {
      s += "[";
      for (std::size_t f = 0; f < l.fibres.size(); ++f)
        s += (f ? "," : "") + std::to_string(l.fibres[f].size());
      s += "]";
    }
  }
  return s;
}

std::string summaryOf(const std::string& path) {
  setLogSink([](const char*) {});
  Muscle muscle;
  Point3 centre;
  const bool loaded = bool(importRaw(path, muscle, centre));
  const std::string s = loaded ? summary(muscle) : "not loaded: " + path;
  setLogSink(nullptr);
  return s;
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// the file of the newest "Saved FILE." line
std::string lastSaved(const std::string& log) {
  const std::size_t at = log.rfind("Saved ");
  if (at == std::string::npos) return "";
  const std::size_t end = log.find(".\n", at);
  return log.substr(at + 6, end - at - 6);
}

bool isOverlayText(Pixel p) { return p == Pixel{51, 51, 51}; }

TEST(EditKeysOnTheWindow, EachKeyEditsAndTheRecoveryFileFollows) {
  XvfbServer x;
  ASSERT_FALSE(x.display().empty());
  TempDir dir;
  {
    auto editor = twoHeadsTraced();
    ScopedChdir in(dir.path());
    ASSERT_TRUE(exportRaw(editor->muscle(), "start.raw", {0, 0, 0}));
  }
  ASSERT_EQ(symlink("/nonexistent-serial-device", dir.file("COM1").c_str()), 0);
  ChildProcess digitizer({builtBinary("stelvane-digitizer"), "--open", "m/start.raw"}, x.display(),
                         dir.path());
  const std::string window = waitForWindow(x.display(), "Stelvane Digitizer Application");
  ASSERT_FALSE(window.empty()) << digitizer.stderrText();
  xdo(x.display(), "windowfocus --sync " + window);
  const std::string log = digitizer.stderrPath();
  ASSERT_EQ(summaryOf(dir.file("m/start.raw")), "A:[3,3,0][3,0] B:[2,0]");

  // head A, its last layer's fibre of three points
  xdo(x.display(), "key Tab Left");
  struct Step {
    const char* keys;
    const char* told;    // the window's message, once the keys have acted
    const char* muscle;  // what the newest recovery file holds then
    bool saves;
  };
  const Step steps[] = {
      {"Delete", "Deleted fibre 1 of layer 2 of head 1 (3 points). Ctrl+Z undoes it.",
       "A:[3,3,0][0] B:[2,0]", true},
      {"ctrl+z", "Undid: deleted fibre 1 of layer 2 of head 1", "A:[3,3,0][3,0] B:[2,0]", true},
      {"ctrl+Up", "Moved fibre 1 of layer 2 of head 1 to fibre 3 of layer 1 of head 1",
       "A:[3,3,3,0][0] B:[2,0]", true},
      {"ctrl+z", "Undid: moved fibre 1", "A:[3,3,0][3,0] B:[2,0]", true},
      {"ctrl+y", "Redid: moved fibre 1", "A:[3,3,3,0][0] B:[2,0]", true},
      {"ctrl+z", "Undid: moved fibre 1", "A:[3,3,0][3,0] B:[2,0]", true},
      {"ctrl+shift+z", "Redid: moved fibre 1", "A:[3,3,3,0][0] B:[2,0]", true},
      // one press deletes nothing; it says what the second would delete
      {"shift+Delete",
       "Press Shift+Delete again within 5 seconds to delete layer 1 of head 1: 3 fibres, 9 "
       "points.",
       "A:[3,3,3,0][0] B:[2,0]", false},
      {"shift+Delete", "Deleted layer 1 of head 1 (3 fibres, 9 points)", "A:[0] B:[2,0]", true},
      {"ctrl+Delete", "Press Ctrl+Delete again within 5 seconds to delete head 1", "A:[0] B:[2,0]",
       false},
      {"ctrl+Delete", "Deleted head 1 \"A\" (1 layer, 0 fibres, 0 points)", "B:[2,0]", true},
      {"ctrl+z", "Undid: deleted head 1", "A:[0] B:[2,0]", true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.keys);
    const std::string before = digitizer.stderrText();
    xdo(x.display(), std::string("key ") + s.keys);
    ASSERT_TRUE(waitForText(log, s.told, count(before, s.told) + 1, kTimeoutMs))
        << digitizer.stderrText();
    const std::string err = digitizer.stderrText();
    // an edit is saved (after the state before it, when that was not on disk yet)
    if (s.saves)
      EXPECT_GT(count(err, "Saved "), count(before, "Saved ")) << err;
    else
      EXPECT_EQ(count(err, "Saved "), count(before, "Saved ")) << err;
    EXPECT_EQ(summaryOf(dir.file(lastSaved(err))), s.muscle) << lastSaved(err);
  }

  // the key overlay: up with F1, gone with the next key, which does nothing else
  const auto overlayText = [](const WindowPixels& p) {
    return p.count(p.width() / 2 - 200, 60, p.width() / 2 + 200, p.height() - 60, isOverlayText);
  };
  const int plain = overlayText(WindowPixels::grab(x.display(), window));
  xdo(x.display(), "key F1");
  const WindowPixels shown = waitForPixels(
      x.display(), window, [&](const WindowPixels& p) { return overlayText(p) > plain + 500; });
  EXPECT_GT(overlayText(shown), plain + 500);
  xdo(x.display(), "key l");
  const WindowPixels gone = waitForPixels(
      x.display(), window, [&](const WindowPixels& p) { return overlayText(p) < plain + 100; });
  EXPECT_LT(overlayText(gone), plain + 100);

  // N renames the current head through the name panel, prefilled
  xdo(x.display(), "key n BackSpace");
  xdo(x.display(), "type medial");
  xdo(x.display(), "key Return");
  ASSERT_TRUE(waitForText(log, "Renamed head 1 from \"A\" to \"medial\".", 1, kTimeoutMs))
      << digitizer.stderrText();
  // closing saves the rename; the L that closed the overlay added no layer
  ASSERT_TRUE(sendDeleteWindow(x.display(), window));
  EXPECT_EQ(digitizer.wait(), 0) << digitizer.stderrText();
  EXPECT_EQ(summaryOf(dir.file(lastSaved(digitizer.stderrText()))), "medial:[0] B:[2,0]");
}
}  // namespace
