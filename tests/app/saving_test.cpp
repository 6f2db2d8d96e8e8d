// how the shell keeps work: saves that are reported and retried, the save before a load and
// before the process ends, and the names that may become folders and scene nodes
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/actions.h"
#include "app/close_request.h"
#include "app/command_line.h"
#include "app/fallback_save.h"
#include "app/idle.h"
#include "app/keyboard.h"
#include "app/save_before_exit.h"
#include "files/muscle_folder.h"
#include "files/raw_file.h"
#include "files/scene_file.h"
#include "model/log_message.h"
#include "model/operator_messages.h"
#include "tests/support/scene_reader.h"
#include "tests/support/temp_dir.h"

namespace {
struct SavingTest : ::testing::Test {
  TempDir dir;
  ScopedChdir chdir{dir.path()};
  UiState ui;
  SavingTest() {
    setLogSink([](const char*) {});
    clearOperatorMessages();
    ui.editor = std::make_unique<MuscleEditor>();
    ui.camera = std::make_unique<Camera>();
  }
  ~SavingTest() override { setLogSink(nullptr); }
  MuscleEditor& editor() { return *ui.editor; }
  const Muscle& muscle() const { return ui.editor->muscle(); }
  void type(const std::string& keys) {
    for (unsigned char k : keys) onKey(ui, k);
  }
  // a muscle "m" with head "A" and one finished fibre of two points
  void digitise() {
    type("m\r");
    idleStep(ui);
    type("A\r");
    point({1, 2, 3});
    point({4, 5, 6});
  }
  void point(Point3 p) { editor().addPoint(p); }
  std::string messages() {
    std::string all;
    for (const OperatorMessage& m : operatorMessagesSince(0))
      all += std::string(m.kind == MessageKind::error     ? "E "
                         : m.kind == MessageKind::success ? "S "
                                                          : "I ") +
             m.text + "\n";
    return all;
  }
  std::size_t pointsIn(const std::string& path) {
    Muscle back;
    Point3 c;
    if (!importRaw(path, back, c)) return 0;
    std::size_t n = 0;
    for (const Head& h : back.heads)
      for (const Layer& l : h.layers)
        for (const Fibre& f : l.fibres) n += f.size();
    return n;
  }
};

// a failed autosave names the file and the OS's reason every time and stays on show; the
// next finished fibre tries again, and the first save that succeeds clears the warning
TEST_F(SavingTest, FailedAutosavesAreReportedUntilOneSucceeds) {
  digitise();
  writeFile("m", "a file where the muscle folder should be");
  for (int fibre = 0; fibre < 2; ++fibre) {
    EXPECT_FALSE(autosave(ui));
    EXPECT_TRUE(ui.saveStatus.failing);
    EXPECT_EQ(ui.saveStatus.reason, "Not a directory");
    EXPECT_TRUE(hasUnsavedChanges(ui));
  }
  // each failure is told; the window keeps the newest on show, not a stack of them
  EXPECT_EQ(messages(),
            "E Could not save m/recover2.raw: Not a directory. The work is not saved yet.\n");
  ASSERT_EQ(std::remove("m"), 0);
  clearOperatorMessages();
  EXPECT_TRUE(autosave(ui));
  EXPECT_FALSE(ui.saveStatus.failing);
  EXPECT_EQ(ui.saveStatus.lastPath, "m/recover1.raw");
  EXPECT_NE(ui.saveStatus.lastTime, 0);
  EXPECT_FALSE(hasUnsavedChanges(ui));
  EXPECT_EQ(messages(), "S Saved m/recover1.raw.\n");
  EXPECT_EQ(pointsIn("m/recover1.raw"), 2u);

  // S reports in its own words, and the reason too
  writeFile("blocker", "x");
  editor().setMuscleName("blocker");
  clearOperatorMessages();
  saveRecoveryFile(ui);
  EXPECT_EQ(messages(),
            "E Could not export RAW to blocker/recover1.raw: Not a directory. The work is not "
            "saved yet.\n");
  EXPECT_EQ(ui.saveStatus.failedPath, "blocker/recover1.raw");
}

// closing while the save fails: the window stays once, says why and opens the save panel
// on a fallback file; what the panel saves clears the failure, so the next close saves as
// usual; a second request while it still fails closes anyway
TEST_F(SavingTest, ACloseThatCannotSaveKeepsTheWindowOnceWithTheSavePanel) {
  digitise();
  writeFile("m", "a file where the muscle folder should be");
  clearOperatorMessages();
  EXPECT_FALSE(onCloseRequest(ui));
  EXPECT_EQ(messages(),
            "E Not closed: could not save m/recover1.raw: Not a directory.\n"
            "I Save the work elsewhere in the panel, or close again to quit anyway.\n");
  ASSERT_EQ(ui.mode, SaveElsewhereEntry);
  const std::string offered = ui.typedText;  // in the working directory, which takes it
  EXPECT_EQ(offered.rfind("m unsaved ", 0), 0u) << offered;
  EXPECT_EQ(offered.substr(offered.size() - 4), ".raw");
  EXPECT_TRUE(onCloseRequest(ui));  // the second request

  // a folder that is not there: told, and the panel stays for another name
  ui.typedText = "no-such-folder/x.raw";
  clearOperatorMessages();
  onKey(ui, '\r');
  EXPECT_EQ(ui.mode, SaveElsewhereEntry);
  EXPECT_EQ(messages(),
            "E Could not save no-such-folder/x.raw: No such file or directory. The work is not "
            "saved yet.\n");
  // a file already there is kept under a second name, never replaced
  writeFile("elsewhere.raw", "someone's file");
  ui.typedText = "elsewhere.raw";
  clearOperatorMessages();
  onKey(ui, '\r');
  EXPECT_EQ(ui.mode, Normal);
  EXPECT_EQ(pointsIn("elsewhere.raw"), 2u);
  EXPECT_NE(messages().find("S Saved the muscle to elsewhere.raw.\n"), std::string::npos)
      << messages();
  EXPECT_FALSE(ui.saveStatus.failing);
  EXPECT_FALSE(hasUnsavedChanges(ui));
  std::vector<std::string> kept;
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (e.path().filename().string().rfind("elsewhere ", 0) == 0) kept.push_back(e.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(readFile(kept[0]), "someone's file");
  EXPECT_TRUE(onCloseRequest(ui));  // nothing left to save

  // a new change that cannot be saved: refused again, once; a name panel under way stays
  // and every request is refused until the name is done (the panel cannot open over it)
  point({7, 8, 9});
  ui.mode = HeadNameEntry;
  EXPECT_FALSE(onCloseRequest(ui));
  EXPECT_FALSE(onCloseRequest(ui));
  EXPECT_EQ(ui.mode, HeadNameEntry);
  ui.mode = Normal;
  EXPECT_FALSE(onCloseRequest(ui));
  EXPECT_EQ(ui.mode, SaveElsewhereEntry);
  onKey(ui, 27);  // Escape: the panel goes, the work stays unsaved
  EXPECT_EQ(ui.mode, Normal);
  EXPECT_TRUE(onCloseRequest(ui));
}

// the last try when the process ends regardless: each fallback folder in turn, told
TEST_F(SavingTest, TheLastTryGoesToTheFirstFallbackFolderThatTakesIt) {
  digitise();
  writeFile("m", "a file where the muscle folder should be");
  ASSERT_EQ(mkdir("home", 0755), 0);
  clearOperatorMessages();
  EXPECT_FALSE(saveBeforeExit(ui));
  ASSERT_TRUE(saveToFallback(ui, {"no-such-folder", "home"}));
  std::string saved;
  for (const auto& e : std::filesystem::directory_iterator("home"))
    saved = "home/" + e.path().filename().string();
  EXPECT_EQ(pointsIn(saved), 2u);
  const std::string told = messages();
  EXPECT_NE(told.find("E Could not save no-such-folder/m unsaved "), std::string::npos) << told;
  EXPECT_NE(told.find("S The recovery file could not be written: saved the work to " + saved +
                      " instead.\n"),
            std::string::npos)
      << told;
  EXPECT_FALSE(hasUnsavedChanges(ui));

  clearOperatorMessages();
  point({7, 8, 9});
  EXPECT_FALSE(saveToFallback(ui, {"no-such-folder"}));
  EXPECT_NE(messages().find("E The work could not be saved anywhere.\n"), std::string::npos);
  // a name that cannot name a file still gives a file name
  EXPECT_EQ(fallbackFileName("a/b", 0).rfind("muscle unsaved ", 0), 0u);
}

TEST_F(SavingTest, AReadOnlyFolderIsReported) {
  digitise();
  ASSERT_EQ(mkdir("m", 0555), 0);
  // root ignores folder permissions: the save is tried by a child that is nobody
  const pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (chmod(".", 0755) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(2);
    const bool saved = autosave(ui);
    _exit(!saved && ui.saveStatus.failedPath == "m/recover1.raw" &&
                  ui.saveStatus.reason == "Permission denied"
              ? 0
              : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  ASSERT_EQ(chmod("m", 0755), 0);
  EXPECT_TRUE(autosave(ui));
  EXPECT_FALSE(ui.saveStatus.failing);
}

// a full file system: the writes stop short and the save says so, keeping the old file
TEST_F(SavingTest, AFullFileSystemIsReported) {
  digitise();
  ASSERT_TRUE(autosave(ui));  // recover1.raw
  for (int k = 0; k < 5000; ++k) point({double(k), 2, 3});
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit r{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &r);
    ui.recovery.second = false;
    const bool saved = autosave(ui);
    _exit(!saved && ui.saveStatus.failing && ui.saveStatus.reason == "File too large" ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(pointsIn("m/recover1.raw"), 2u);
}

TEST_F(SavingTest, TheProcessEndSavesOnlyWhatChanged) {
  EXPECT_TRUE(saveBeforeExit(ui));
  EXPECT_TRUE(std::filesystem::is_empty("."));  // nothing done, nothing written
  digitise();
  ASSERT_TRUE(autosave(ui));  // recover1.raw, after the fibre
  point({7, 8, 9});           // captured since
  EXPECT_TRUE(saveBeforeExit(ui));
  EXPECT_EQ(pointsIn("m/recover2.raw"), 3u) << "the next file of the alternation";
  EXPECT_EQ(pointsIn("m/recover1.raw"), 2u);
  clearOperatorMessages();
  EXPECT_TRUE(saveBeforeExit(ui));
  EXPECT_EQ(messages(), "") << "saved already";
}

TEST_F(SavingTest, LoadingSavesTheWorkFirstAndNeverLosesIt) {
  digitise();
  ASSERT_TRUE(autosave(ui));
  ASSERT_EQ(std::filesystem::copy_file("m/recover1.raw", "other.raw"), true);
  point({7, 8, 9});
  type("r");
  ui.typedText = "other.raw";
  type("\r");
  EXPECT_EQ(pointsIn("m/recover2.raw"), 3u) << "the point captured before R is on disk";
  EXPECT_FALSE(hasUnsavedChanges(ui));

  // when that save fails, the load does not happen
  point({10, 11, 12});
  writeFile("m2", "x");
  editor().setMuscleName("m2");
  type("r");
  ui.typedText = "other.raw";
  type("\r");
  EXPECT_EQ(editor().muscleName(), "m2");
  EXPECT_EQ(muscle().heads[0].layers[0].fibres[0].size(), 3u);
  EXPECT_NE(messages().find("E Not loaded: the work on screen could not be saved first.\n"),
            std::string::npos);

  // a refused file keeps the model on screen and says why
  editor().setMuscleName("m");
  writeFile("bad.raw", "0\n0\nnan\nm\n0\n");
  clearOperatorMessages();
  type("r");
  ui.typedText = "bad.raw";
  type("\r");
  EXPECT_EQ(muscle().heads[0].layers[0].fibres[0].size(), 3u);
  EXPECT_NE(messages().find(
                "E Error loading recovery file bad.raw, line 3: a number that is not finite.\n"),
            std::string::npos)
      << messages();
}

// typed muscle names: refused with a message and left to edit, or the folder they name,
// directly in the working directory; head names with the scene's own characters; the
// scene file parsed back
TEST_F(SavingTest, NamesAreRefusedOrKeptByteForByte) {
  struct Case {
    std::string name;
    bool refused;
  } cases[] = {
      {"biceps brachii", false},
      {"caf\xC3\xA9_\xCE\xBC", false},
      {"say \"hi\" \\", false},
      {std::string(kMaxMuscleNameBytes, 'a'), false},
      {"   ", true},
      {".", true},
      {"..", true},
      {"../x", true},
      {"/", true},
      {"a/b", true},
      {std::string(kMaxMuscleNameBytes + 1, 'a'), true},
      {std::string(300, 'a'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.editor = std::make_unique<MuscleEditor>();
    ui.mode = MuscleNameEntry;
    ui.typedText.clear();
    clearOperatorMessages();
    ui.typedText = c.name;
    type("\r");
    if (c.refused) {
      EXPECT_EQ(ui.mode, MuscleNameEntry);
      EXPECT_EQ(ui.typedText, c.name);
      EXPECT_EQ(editor().muscleName(), "");
      EXPECT_NE(messages().find("E The muscle name"), std::string::npos) << messages();
      continue;
    }
    ASSERT_EQ(ui.mode, Normal);
    idleStep(ui);
    type("head \"q\" \\\r");
    point({1, 2, 3});
    point({4, 5, 6});
    saveRecoveryFile(ui);
    exportScene(ui);
    ASSERT_TRUE(std::filesystem::is_directory(c.name));
    EXPECT_EQ(pointsIn(c.name + "/recover1.raw"), 2u);
    std::string scene;
    for (const auto& e : std::filesystem::directory_iterator(c.name))
      if (e.path().extension() == ".pa") scene = readFile(e.path().string());
    const SceneRead r = readScene(scene);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.nodes.size(), 5u);
    EXPECT_EQ(r.nodes[0].name, c.name);
    EXPECT_EQ(r.nodes[1].name, "head \"q\" \\0");
    std::filesystem::remove_all(c.name);
  }
  // nothing went anywhere but into folders of the working directory
  for (const auto& e : std::filesystem::directory_iterator("."))
    EXPECT_TRUE(false) << "left behind: " << e.path();
}

// a loaded muscle name that cannot be a folder keeps the files in the working directory
TEST_F(SavingTest, ALoadedNameThatCannotBeAFolderSavesInTheWorkingDirectory) {
  writeFile("in.raw", "0\n0\n0\n/../..\n1\nA\n1\n1\n10\n0\n0\n0\n0\n0\n0\n0\n10\n1\n1\n2\n3\n");
  ASSERT_TRUE(loadPointFile(ui, "in.raw"));
  EXPECT_NE(messages().find("I The muscle name cannot contain \"/\". The loaded muscle's files are "
                            "saved in the working directory.\n"),
            std::string::npos)
      << messages();
  point({4, 5, 6});
  ASSERT_TRUE(autosave(ui));
  EXPECT_EQ(pointsIn("recover1.raw"), 2u);
  EXPECT_EQ(editor().muscleName(), "/../..") << "the name itself is kept for the files";
}

TEST(CommandLine, OpenTakesAFileAndLeavesPortAndRate) {
  struct Case {
    std::vector<std::string> args;
    int port, baud;
    std::string open;
    bool refused;
  } cases[] = {
      {{"--open", "m/recover1.raw"}, 1, 19200, "m/recover1.raw", false},
      {{"3", "9600", "--open", "x.raw"}, 3, 9600, "x.raw", false},
      {{"--open", "x.raw", "2", "57600"}, 2, 57600, "x.raw", false},
      {{"--open"}, 1, 19200, "", true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "stelvane-digitizer");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    const CommandLine r = parseCommandLine(int(argv.size()), argv.data());
    EXPECT_EQ(r.action == CommandLine::Action::refuse, c.refused) << r.problem;
    if (c.refused) continue;
    EXPECT_EQ(r.port, c.port);
    EXPECT_EQ(r.baud, c.baud);
    EXPECT_EQ(r.openPath, c.open);
  }
}
}  // namespace
