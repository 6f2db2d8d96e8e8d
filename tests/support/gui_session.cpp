/*
 * Starts a private Xvfb server and programs on it, and drives them the way a user would. xdotool
 * commands run through a shell with DISPLAY set, windows are found by exact title, and a
 * WM_DELETE_WINDOW client message goes out on a separate Xlib connection. ChildProcess forks the
 * program with its standard error and output in temporary files under /tmp, which its destructor
 * removes. It kills a child that still runs and keeps the exit status once the child is reaped, so
 * wait and running agree. nameMuscleAndFirstHead waits on the window's pixels after each typed
 * name instead of sleeping.
 */
#include "tests/support/gui_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/command_output.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"

XvfbServer::XvfbServer(int width, int height) {
  int fds[2];
  // Without the pipe there is no way to learn the display number, so display_ stays empty and pid_
  // stays -1.
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    // The child's standard streams go to /dev/null, while the pipe's write end stays open across
    // exec so Xvfb can write the display number into it.
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent closes its copy of the write end so that the read below sees end of file, not a
  // block for ever, if Xvfb exits or fails to start.
  close(fds[1]);
  // Xvfb writes the display number once it accepts connections: a blocking read waits for it
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // An empty number means Xvfb ended before writing one; display_ then stays empty, and callers
  // test for that.
  if (!number.empty()) display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

namespace {
std::string uniqueTempPath(const char* what) {
  char tmpl[64];
  // mkstemp replaces the six X's with a unique suffix and creates the file, so the path already
  // exists when the child opens it with O_TRUNC and no O_CREAT.
  snprintf(tmpl, sizeof tmpl, "/tmp/sv-%s-XXXXXX", what);
  const int fd = mkstemp(tmpl);
  if (fd >= 0) close(fd);
  return tmpl;
}
}  // namespace

namespace {
std::vector<std::string> withTestWindowSize(std::vector<std::string> argv) {
  if (argv.empty()) return argv;
  const std::string& program = argv[0];
  // When there is no slash, rfind gives npos and npos plus one is 0, so a bare program name is
  // taken whole.
  const std::string name = program.substr(program.rfind('/') + 1);
  // The marker is removed whenever it is present, for any program. The 640x480 size is added only
  // for the digitizer without -geometry: {.../stelvane-digitizer, -x} becomes
  // {.../stelvane-digitizer, -geometry, 640x480, -x}.
  const auto marker = std::find(argv.begin(), argv.end(), kScreenSizedWindow);
  if (marker != argv.end()) {
    argv.erase(marker);
  } else if (name == "stelvane-digitizer" &&
             std::find(argv.begin(), argv.end(), "-geometry") == argv.end()) {
    argv.insert(argv.begin() + 1, {"-geometry", "640x480"});
  }
  return argv;
}
}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& givenArgv, const std::string& display,
                           const std::string& workDir, int stdinFd)
    : errPath_(uniqueTempPath("stderr")), outPath_(uniqueTempPath("stdout")) {
  const std::vector<std::string> argv = withTestWindowSize(givenArgv);
  pid_ = fork();
  if (pid_ == 0) {
    // If either open fails, dup2 of -1 fails too and that stream stays the one inherited from the
    // test.
    const int err = open(errPath_.c_str(), O_WRONLY | O_TRUNC);
    const int out = open(outPath_.c_str(), O_WRONLY | O_TRUNC);
    dup2(err, 2);
    dup2(out, 1);
    // standard input after the files: closed earlier, its number would go to one of them
    if (stdinFd >= 0) {
      dup2(stdinFd, 0);
    } else {
      close(0);  // standard input closed
    }
    // Only descriptors above 2 are spare copies; a lower one is now itself a standard stream.
    if (err > 2) close(err);
    if (out > 2) close(out);
    // Exit code 126 tells a failed chdir apart from 127, a failed execv.
    if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    // GL drivers keep allocations to the end; only our own leaks are of interest
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // execv does no PATH search, so argv[0] must be a path, such as the one builtBinary gives.
    execv(args[0], args.data());
    _exit(127);
  }
}

ChildProcess::~ChildProcess() {
  if (running()) {
    kill(pid_, SIGKILL);
    // wait reaps the killed child so it leaves no zombie, and status_ becomes 128 + 9.
    wait();
  }
  unlink(errPath_.c_str());
  unlink(outPath_.c_str());
}

int ChildProcess::wait() {
  // A stored status_ means the child was already reaped, so waitpid is not called again. When fork
  // failed, -1 is returned.
  if (status_ >= 0 || pid_ <= 0) return status_;
  int st = 0;
  if (waitpid(pid_, &st, 0) != pid_) return -1;
  // Example: exit(3) gives 3, and death by SIGTERM (15) gives 143.
  status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return status_;
}

bool ChildProcess::running() {
  if (status_ >= 0 || pid_ <= 0) return false;
  int st = 0;
  // WNOHANG gives 0 while the child still runs. A reap here stores the status, so a later wait
  // returns it without blocking.
  const pid_t r = waitpid(pid_, &st, WNOHANG);
  if (r == 0) return true;
  if (r == pid_) status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return false;
}

std::string ChildProcess::stderrText() const { return readFile(errPath_); }
std::string ChildProcess::stdoutText() const { return readFile(outPath_); }

std::string runOnDisplay(const std::string& display, const std::string& command) {
  std::string out = commandOutput("DISPLAY=" + display + " " + command);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

void xdo(const std::string& display, const std::string& args) {
  runOnDisplay(display, "xdotool " + args);
}

bool nameMuscleAndFirstHead(const std::string& display, const std::string& window) {
  xdo(display, "windowfocus --sync " + window);
  xdo(display, "type --delay 10 m");
  xdo(display, "key Return");
  // the next loop step opens the head-name panel over a new head
  const WindowPixels named = waitForPixels(display, window, [](const WindowPixels& p) {
    return layerCounterTextPixels(p) > 0 && panelPromptTextPixels(p) > 20;
  });
  if (layerCounterTextPixels(named) == 0) return false;
  xdo(display, "type --delay 10 h");
  xdo(display, "key Return");
  const WindowPixels closed = waitForPixels(
      display, window, [](const WindowPixels& p) { return panelTitleTextPixels(p) == 0; });
  return panelTitleTextPixels(closed) == 0;
}

std::string waitForWindow(const std::string& display, const std::string& title) {
  const std::string out =
      runOnDisplay(display, "timeout 60 xdotool search --sync --onlyvisible --name '^" + title +
                                "$' 2>/dev/null");
  // Several matching windows print one id per line; only the first is kept, and empty output stays
  // empty.
  return out.substr(0, out.find('\n'));
}

bool sendDeleteWindow(const std::string& display, const std::string& windowId) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return false;
  // The id is read as decimal, the form xdotool prints; a string that does not parse gives window
  // 0.
  const Window w = static_cast<Window>(std::strtoul(windowId.c_str(), nullptr, 10));
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  // data.l[0] names the protocol and l[1] carries the timestamp, the layout of a WM_PROTOCOLS
  // message.
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  const Status ok = XSendEvent(dpy, w, False, NoEventMask, &ev);
  // XSync pushes the event out to the server before the connection closes.
  XSync(dpy, False);
  XCloseDisplay(dpy);
  return ok != 0;
}

std::string builtBinary(const std::string& name) { return std::string(SV_BUILD_DIR) + "/" + name; }
