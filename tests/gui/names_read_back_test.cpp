// what the name panels take, the files give back: the longest and the most awkward names
// typed into the panels are saved, then read again by the point-file reader, by the
// companion, and by the real window (--open), which typed the longest head name itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/actions.h"
#include "app/idle.h"
#include "app/keyboard.h"
#include "files/muscle_folder.h"
#include "files/raw_file.h"
#include "model/log_message.h"
#include "tests/support/file_watch.h"
#include "tests/support/gui_session.h"
#include "tests/support/run_program.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"

namespace {
constexpr int kTimeoutMs = 30000;

// keys as the window hands them over: ASCII, and Latin-1 codes for letters beyond it
void type(UiState& ui, const std::string& latin1) {
  for (unsigned char k : latin1) onKey(ui, k);
}

// what the panel keeps of Latin-1 keys: their UTF-8 form
std::string utf8(const std::string& latin1) {
  std::string out;
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      out += char(c);
    } else {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

TEST(NamesReadBack, TheLongestAndMostAwkwardNamesThePanelsTakeLoadBack) {
  TempDir dir;
  ScopedChdir chdir(dir.path());
  setLogSink([](const char*) {});
  // the longest muscle name, in two-byte letters; head names up to the longest, and ones
  // that look like numbers, formats, quotes or nothing but spaces
  const std::string muscle(kMaxMuscleNameBytes / 2, '\xe4');
  const std::vector<std::string> heads = {
      std::string(kMaxHeadNameBytes, 'h'),
      std::string(kMaxHeadNameBytes / 2, '\xf6'),
      "  leading and trailing  ",
      "   ",
      "12",
      "-1",
      "1e308",
      "nan",
      "%s%n%x",
      "\"quoted\" \\back\\ 'single' #hash <a href=x>",
  };
  UiState ui;
  ui.editor = std::make_unique<MuscleEditor>();
  ui.camera = std::make_unique<Camera>();
  type(ui, muscle + "\r");
  ASSERT_EQ(ui.mode, Normal);
  for (std::size_t i = 0; i < heads.size(); ++i) {
    if (i == 0)
      idleStep(ui);  // the first head's panel
    else
      onKey(ui, 'h');
    ASSERT_EQ(ui.mode, HeadNameEntry) << i;
    type(ui, heads[i] + "\r");
    ASSERT_EQ(ui.mode, Normal) << i;
    ui.editor->addPoint({double(i), 1, 2});
  }
  // one byte more than the longest is refused at the panel
  onKey(ui, 'h');
  type(ui, std::string(kMaxHeadNameBytes + 1, 'x') + "\r");
  EXPECT_EQ(ui.mode, HeadNameEntry);
  onKey(ui, 27);
  saveRecoveryFile(ui);
  const std::string file = utf8(muscle) + "/recover1.raw";
  ASSERT_TRUE(fileExists(file));

  Muscle back;
  Point3 centre;
  const RawLoadResult r = importRaw(file, back, centre);
  ASSERT_EQ(r.outcome, RawLoadOutcome::loaded) << r.reason << " line " << r.line;
  EXPECT_EQ(back.name, utf8(muscle));
  ASSERT_EQ(back.heads.size(), heads.size());
  for (std::size_t i = 0; i < heads.size(); ++i) {
    EXPECT_EQ(back.heads[i].name, utf8(heads[i])) << i;
    EXPECT_EQ(back.heads[i].layers[0].fibres[0].size(), 1u) << i;
  }
  setLogSink(nullptr);

  // the companion reads the same file whole: every head with its point
  const ProgramResult info = runProgram({builtBinary("stelvane"), "info", file});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find(std::string(kMaxHeadNameBytes, 'h')), std::string::npos);
  EXPECT_NE(info.out.find("%s%n%x"), std::string::npos);
  EXPECT_NE(info.out.find("total"), std::string::npos);
  const ProgramResult check = runProgram({builtBinary("stelvane"), "check", file});
  EXPECT_EQ(check.err.find("line"), std::string::npos) << check.err;
}

// the longest head name typed into the real window, saved with S, opened again with --open
// and saved again: the same name on the same line
TEST(NamesReadBack, TheLongestHeadNameTypedInTheWindowOpensAgain) {
  XvfbServer x;
  ASSERT_FALSE(x.display().empty());
  TempDir dir;
  const std::string title = "Stelvane Digitizer Application";
  const std::string name(kMaxHeadNameBytes, 'q');
  {
    ChildProcess digitizer({builtBinary("stelvane-digitizer")}, x.display(), dir.path());
    const std::string window = waitForWindow(x.display(), title);
    ASSERT_FALSE(window.empty()) << digitizer.stderrText();
    xdo(x.display(), "windowfocus --sync " + window);
    xdo(x.display(), "type --delay 5 m");
    xdo(x.display(), "key Return");
    // the next loop step opens the head-name panel
    const WindowPixels panel = waitForPixels(
        x.display(), window, [](const WindowPixels& p) { return panelPromptTextPixels(p) > 20; });
    ASSERT_GT(panelPromptTextPixels(panel), 20);
    xdo(x.display(), "type --delay 5 " + name);
    xdo(x.display(), "key Return");
    xdo(x.display(), "key s");
    ASSERT_TRUE(waitForText(digitizer.stderrPath(), "Successfully exported RAW to m/recover1.raw.",
                            1, kTimeoutMs))
        << digitizer.stderrText();
    ASSERT_TRUE(sendDeleteWindow(x.display(), window));
    EXPECT_EQ(digitizer.wait(), 0) << digitizer.stderrText();
  }
  const std::string saved = readFile(dir.file("m/recover1.raw"));
  ASSERT_NE(saved.find("\nm\n1\n" + name + "\n1\n"), std::string::npos) << saved;
  std::rename(dir.file("m/recover1.raw").c_str(), dir.file("typed.raw").c_str());

  ChildProcess again({builtBinary("stelvane-digitizer"), "--open", "typed.raw"}, x.display(),
                     dir.path());
  const std::string window = waitForWindow(x.display(), title);
  ASSERT_FALSE(window.empty()) << again.stderrText();
  ASSERT_TRUE(waitForText(again.stderrPath(), "Successfully loaded recovery file typed.raw.", 1,
                          kTimeoutMs))
      << again.stderrText();
  xdo(x.display(), "windowfocus --sync " + window);
  xdo(x.display(), "key s");
  ASSERT_TRUE(waitForText(again.stderrPath(), "Successfully exported RAW to m/recover1.raw.", 1,
                          kTimeoutMs))
      << again.stderrText();
  EXPECT_EQ(readFile(dir.file("m/recover1.raw")), saved);
  ASSERT_TRUE(sendDeleteWindow(x.display(), window));
  EXPECT_EQ(again.wait(), 0) << again.stderrText();
}

// a file's names reach the terminal as text: the real binary opens a muscle whose name
// holds a title escape, a clear-screen and a bell, and names it in what it prints
TEST(NamesReadBack, NamesFromAFileReachTheTerminalEscaped) {
  XvfbServer x;
  ASSERT_FALSE(x.display().empty());
  TempDir dir;
  const std::string name = "calf\x1b]0;owned\x07\x1b[2J";
  writeFile(dir.file("odd.raw"), "0\n0\n0\n" + name + "\n1\nhead\x1b[31m\n1\n1\n" +
                                     "10\n0\n0\n0\n0\n0\n0\n0\n10\n1\n1\n2\n3\n");
  ChildProcess d({builtBinary("stelvane-digitizer"), "--open", "odd.raw"}, x.display(), dir.path());
  const std::string window = waitForWindow(x.display(), "Stelvane Digitizer Application");
  ASSERT_FALSE(window.empty()) << d.stderrText();
  xdo(x.display(), "windowfocus --sync " + window);
  xdo(x.display(), "key s");
  const std::string shown = "calf\\x1b]0;owned\\x07\\x1b[2J/recover1.raw";
  ASSERT_TRUE(waitForText(d.stderrPath(), "Successfully exported RAW to " + shown, 1, kTimeoutMs))
      << d.stderrText();
  ASSERT_TRUE(sendDeleteWindow(x.display(), window));
  EXPECT_EQ(d.wait(), 0);
  const std::string err = d.stderrText();
  for (char c : {'\x1b', '\x07', '\r'}) EXPECT_EQ(err.find(c), std::string::npos) << int(c);
}
}  // namespace
