// start-up: window, callbacks, image library, the editor, the arm's owner
// (connecting on its own thread, asking at the console when the arm does not answer),
// camera, images, then the window loop, which never returns.
#include <GL/freeglut.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include "app/actions.h"
#include "app/bell_glut.h"
#include "app/callbacks_glut.h"
#include "app/command_line.h"
#include "app/image_folders.h"
#include "app/loop_wake.h"
#include "app/main_loop_glut.h"
#include "app/memory_return.h"
#include "app/stop_signals.h"
#include "app/ui_state.h"
#include "app/window_size.h"
#include "arm/console_prompts.h"
#include "files/raw_file.h"
#include "model/printable_text.h"
#include "render/textures.h"

namespace {
// help, version and a refused command line need no display: the exit status, or -1 to run
int answerWithoutWindow(const CommandLine& args) {
  switch (args.action) {
    case CommandLine::Action::help: std::fputs(usageText().c_str(), stdout); return 0;
    case CommandLine::Action::version: std::fputs(versionText().c_str(), stdout); return 0;
    case CommandLine::Action::refuse:
      std::fprintf(stderr, "stelvane-digitizer: %s\n\n%s", args.problem.c_str(),
                   usageText().c_str());
      return 2;
    case CommandLine::Action::run: break;
  }
  return -1;
}

// the file given to open, read once before the arm and the window: the editor that took
// its muscle is the one the window then works on
struct OpenedFile {
  std::unique_ptr<MuscleEditor> editor;
  RawLoadResult result;
  Point3 centre;
};

// false, told on standard error, when the file cannot be loaded
bool readOpenedFile(const std::string& path, OpenedFile& opened) {
  Muscle loaded;
  opened.result = importRaw(path, loaded, opened.centre);
  const RawLoadResult& r = opened.result;
  if (r) {
    opened.editor = std::make_unique<MuscleEditor>();
    opened.editor->takeMuscle(std::move(loaded));
    return true;
  }
  const std::string where = r.line > 0 ? ", line " + std::to_string(r.line) : "";
  std::fprintf(stderr, "Cannot open %s%s: %s.\n", printableName(path).c_str(), where.c_str(),
               r.reason.c_str());
  return false;
}

void openWindow(int& argc, char** argv, bool geometryGiven) {
  glutInit(&argc, argv);
  // most of the screen, unless -geometry (read by glutInit) said otherwise
  if (!geometryGiven) {
    const WindowSize size =
        startWindowSize(glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT));
    glutInitWindowSize(size.width, size.height);
  }
  // the stencil lays the kept picture of the fibres over the stylus marker
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
  glutCreateWindow("Stelvane Digitizer Application");
  registerCallbacks();
}

void loadInterfaceTextures(UiTextures& t) {
  const std::vector<std::string> imagesDirs = interfaceImageFolders(runningExecutable());
  t.logoTexture = loadInterfaceTexture("ortelanlogo.tif", imagesDirs);
  t.textInputTexture = loadInterfaceTexture("textinputwindow.tif", imagesDirs);
  t.tabTexture = loadInterfaceTexture("texttab.tif", imagesDirs);
  t.layerCardTexture = loadInterfaceTexture("layerimage.tif", imagesDirs);
  t.promptTexture = loadInterfaceTexture("promptwindow.tif", imagesDirs);
  t.buttonTexture = loadInterfaceTexture("button.tif", imagesDirs);
  t.viewOneTexture = loadInterfaceTexture("viewone.tif", imagesDirs);
  t.viewAllTexture = loadInterfaceTexture("viewall.tif", imagesDirs);
}

// the connection runs on its own thread, so the window is drawn and takes keys while the
// console asks; the arm is then read (or looked for) on the sampler's thread
void startConnectingTheArm(UiState& ui, const CommandLine& args) {
  ui.armStatus.port = args.port;
  ui.armStatus.baud = args.baud;
  ui.armStatus.since = std::chrono::steady_clock::now();
  ui.armStatus.state = ArmStatus::State::connecting;
  ui.arm->startConnecting(args.port, args.baud, STDIN_FILENO, std::cout, wakeMainLoop);
}
}  // namespace

int main(int argc, char** argv) {
  reserveStandardStreams();  // before the window system opens its socket
  // read before the window system starts: help and refusals need no display
  const CommandLine args = parseCommandLine(argc, argv);
  if (const int status = answerWithoutWindow(args); status >= 0) return status;
  returnLargeBlocksToTheSystem();
  installStopSignals();
  // a file size limit makes a save fail with "File too large", which is reported and
  // keeps the work, instead of ending the process with everything not yet saved
  signal(SIGXFSZ, SIG_IGN);
  // a file that cannot be loaded ends the start before the arm and the window
  OpenedFile opened;
  if (!args.openPath.empty() && !readOpenedFile(args.openPath, opened)) return 2;
  openWindow(argc, argv, args.geometryGiven);

  initialiseImageLibrary();

  UiState& ui = uiState();
  ui.editor = opened.editor ? std::move(opened.editor) : std::make_unique<MuscleEditor>();
  ui.arm = std::make_unique<ArmOwner>();
  ui.camera = std::make_unique<Camera>();  // at home
  ui.quiet = args.quiet;
  ui.capture.setLandmarkCount(args.landmarks);
  ui.ringBell = ringWindowBell;

  glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
  loadInterfaceTextures(ui.textures);

  ui.savedRevision =
      ui.editor->muscleRevision();  // nothing to save until the operator does something
  if (!args.openPath.empty()) {
    ui.viewCentre = opened.centre;
    acceptLoadedFile(ui, args.openPath, opened.result);
    // the file names the muscle and its heads: no name panels
    viewLoadedMuscle(ui);
    ui.mode = Normal;
  }

  // the window loop sleeps until news: the arm's threads and the stop signals wake it
  initialiseLoopWake();
  startConnectingTheArm(ui, args);

  atexit(exitHook);
  runMainLoop();
  return 0;
}
