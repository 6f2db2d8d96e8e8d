#pragma once
// GUI tests: a private Xvfb server, the real binary started on it, real X events.
#include <sys/types.h>

#include <string>
#include <vector>

// an Xvfb server on a display number it picks itself (-displayfd); stopped at the end
class XvfbServer {
 public:
  explicit XvfbServer(int width = 1024, int height = 768);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  const std::string& display() const { return display_; }  // ":N", empty on failure

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// the digitiser started by ChildProcess opens a 640 x 480 window, so the tests' pixel
// positions hold on any screen, unless its arguments say -geometry or carry this marker,
// which leaves the size to the program and is not passed on
constexpr const char* kScreenSizedWindow = "(screen-sized window)";

// a child process with its standard error (and output) in a file, standard input closed
// unless stdinFd is given
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::string& display,
               const std::string& workDir, int stdinFd = -1);
  ~ChildProcess();  // kills the child if it still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  pid_t pid() const { return pid_; }
  int wait();  // exit status (or 128 + signal)
  bool running();
  std::string stderrText() const;
  const std::string& stderrPath() const { return errPath_; }
  std::string stdoutText() const;
  const std::string& stdoutPath() const { return outPath_; }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  std::string errPath_, outPath_;
};

// runs a shell command with DISPLAY set and returns its standard output (trimmed)
std::string runOnDisplay(const std::string& display, const std::string& command);

// real key and mouse events: xdotool with these arguments on the display
void xdo(const std::string& display, const std::string& args);

// types the muscle name "m" and the first head's name "h" into the window's panels,
// waiting after each until the window shows it took them; false when it never did
bool nameMuscleAndFirstHead(const std::string& display, const std::string& window);

// the first window with this exact title, waiting for it to appear; "" after 60 s
std::string waitForWindow(const std::string& display, const std::string& title);

// asks the window to close the way a window manager does (WM_DELETE_WINDOW)
bool sendDeleteWindow(const std::string& display, const std::string& windowId);

// the path of a built executable: SV_BUILD_DIR/name
std::string builtBinary(const std::string& name);
