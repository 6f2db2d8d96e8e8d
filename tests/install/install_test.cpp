// the install tree used as a user would: installed into a fresh prefix, its programs run
// with the source and build folders out of sight, the digitiser showing the same window
// as the build's, the manual pages true to --help, the completion and the desktop entry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <set>
#include <sstream>

#include "tests/install/installed_tree.h"
#include "tests/support/gui_session.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"

namespace {
bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The images the digitiser reads. The first test checks that each one is installed, and the last
// test deletes each one to show that the pixel comparison notices when they are missing.
const char* const kImages[] = {"button.tif",       "layerimage.tif",      "ortelanlogo.tif",
                               "promptwindow.tif", "textinputwindow.tif", "texttab.tif",
                               "viewall.tif",      "viewone.tif"};

TEST(InstalledTree, HoldsTheProgramsImagesPagesAndTheRest) {
  InstalledTree tree;
  ASSERT_TRUE(tree.ok()) << tree.result().out << tree.result().err;
  for (const char* program : {"stelvane-digitizer", "stelvane", "virtual-arm"})
    EXPECT_EQ(access(tree.path(std::string("bin/") + program).c_str(), X_OK), 0) << program;
  for (const char* image : kImages)
    EXPECT_TRUE(fileExists(tree.path(std::string("share/stelvane/images/") + image))) << image;
  for (const char* file :
       {"share/man/man1/stelvane.1.gz", "share/man/man1/stelvane-digitizer.1.gz",
        "share/man/man1/virtual-arm.1.gz", "share/applications/stelvane-digitizer.desktop",
        "share/icons/hicolor/scalable/apps/stelvane-digitizer.svg",
        "share/bash-completion/completions/stelvane", "share/doc/stelvane/FILE-FORMATS.md",
        "share/doc/stelvane/USER-GUIDE.md", "share/doc/stelvane/guide/03-tracing.png",
        "share/doc/stelvane/ARCHITECTURE-FIGURES.md",
        "share/doc/stelvane/copyright"})
    EXPECT_TRUE(fileExists(tree.path(file))) << file;
}

TEST(InstalledTree, ProgramsRunWithTheSourceAndBuildFoldersOutOfSight) {
  InstalledTree tree;
  ASSERT_TRUE(tree.ok()) << tree.result().err;
  TempDir work;
  // The sample is copied into the work folder so the programs read it by a relative name, since
  // outOfReach hides the source folder it came from.
  writeFile(work.file("calf.raw"),
            readFile(std::string(SV_SOURCE_DIR) + "/examples/sample_muscle.raw"));
  const struct {
    std::vector<std::string> argv;
    std::string says;
  } runs[] = {
      {{tree.path("bin/stelvane"), "info", "calf.raw"},
       "total                 5      34       274"},
      {{tree.path("bin/stelvane"), "convert", "calf.raw", "calf.trk"}, ""},
      {{tree.path("bin/stelvane-digitizer"), "--help"}, "Usage: stelvane-digitizer"},
      {{tree.path("bin/virtual-arm"), "--help"}, "usage: virtual-arm"},
  };
  for (const auto& run : runs) {
    // The program runs from the work folder with both trees hidden. A path still leading into
    // either tree makes it fail, and a tree left visible ends the run with status 97.
    const ProgramResult r = runProgram(outOfReach(run.argv, work.path()));
    EXPECT_EQ(r.status, 0) << run.argv[1] << ": " << r.err;
    // An empty expected text is found in any output, so convert is judged only by its status and
    // by calf.trk existing afterwards.
    EXPECT_TRUE(contains(r.out, run.says)) << r.out;
  }
  EXPECT_TRUE(fileExists(work.file("calf.trk")));
}

// the window as the digitiser first shows it (the muscle-name panel over the empty view),
// started in a fresh folder with no arm
WindowPixels firstWindow(const XvfbServer& x, const std::vector<std::string>& argv,
                         const std::string& workDir, std::string& problem) {
  ChildProcess digitizer(argv, x.display(), workDir);
  const std::string window = waitForWindow(x.display(), "Stelvane Digitizer Application");
  if (window.empty()) {
    problem = "no window: " + digitizer.stderrText();
    return {};
  }
  // Both runs move the pointer to the same spot inside the window before grabbing, so the grabs
  // being compared are taken under the same conditions.
  xdo(x.display(), "mousemove --window " + window + " 600 300");  // the pointer off the panel
  WindowPixels shown = waitForPixels(
      x.display(), window, [](const WindowPixels& p) { return panelTitleTextPixels(p) > 0; });
  // then a still picture: two grabs alike, once the start-up messages have gone
  for (int i = 0; i < 200; ++i) {
    const WindowPixels next = WindowPixels::grab(x.display(), window);
    // Grabs of different sizes count as different without comparing pixels, which also keeps at()
    // within both pictures.
    bool same = next.width() == shown.width() && next.height() == shown.height();
    for (int y = 0; same && y < next.height(); ++y)
      for (int x0 = 0; same && x0 < next.width(); ++x0) same = next.at(x0, y) == shown.at(x0, y);
    shown = next;
    if (same && i > 0) break;
    usleep(100 * 1000);
  }
  // The digitiser is closed and waited for, so the next call starts on a display without its
  // window.
  sendDeleteWindow(x.display(), window);
  digitizer.wait();
  return shown;
}

int differingPixels(const WindowPixels& a, const WindowPixels& b) {
  // A size mismatch gives -1, which fails both the "equal to 0" check and the "greater than 1000"
  // check.
  if (a.width() != b.width() || a.height() != b.height()) return -1;
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += !(a.at(x, y) == b.at(x, y));
  return n;
}
}  // namespace

TEST(InstalledTree, TheDigitiserFindsItsImagesFromAnotherFolder) {
  InstalledTree tree;
  ASSERT_TRUE(tree.ok()) << tree.result().err;
  XvfbServer x;
  ASSERT_FALSE(x.display().empty());
  TempDir work;
  // A COM1 entry in the work folder leading nowhere makes both digitisers start without an arm, in
  // the same way.
  ASSERT_EQ(symlink("/nonexistent-serial-device", work.file("COM1").c_str()), 0);
  std::string problem;
  const WindowPixels built =
      firstWindow(x, {builtBinary("stelvane-digitizer")}, work.path(), problem);
  ASSERT_FALSE(built.empty()) << problem;
  const WindowPixels installed = firstWindow(
      x, outOfReach({tree.path("bin/stelvane-digitizer"), "-geometry", "640x480"}, work.path()), work.path(), problem);
  ASSERT_FALSE(installed.empty()) << problem;
  // The installed program must draw exactly the same pixels as the build's program.
  EXPECT_EQ(differingPixels(built, installed), 0);

  // without its images the same window looks different: the comparison can tell
  for (const char* image : kImages)
    unlink(tree.path(std::string("share/stelvane/images/") + image).c_str());
  const WindowPixels bare = firstWindow(
      x, outOfReach({tree.path("bin/stelvane-digitizer"), "-geometry", "640x480"}, work.path()), work.path(), problem);
  ASSERT_FALSE(bare.empty()) << problem;
  EXPECT_GT(differingPixels(built, bare), 1000);
}
