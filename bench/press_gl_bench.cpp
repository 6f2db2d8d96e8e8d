// press to point on the real binary: the time from the stylus button going down (the
// command to the virtual arm) to the end of the window's frame that shows the new point
// (the first change of the window's picture after the press, seen as an X damage event),
// with the digitiser connected at 19200 and 115200 baud and a muscle of 0, 100 k or 1 M
// points open. the floor, measured in the same run: a bare loop of this file's own on the
// same arm (connected with the project's connect, then raw reads and writes on the port's
// descriptor) that asks as the sampler does, the next request the moment an answer's
// header is in, timed to the second packet showing the press (a press must show twice
// before it counts), plus one frame of a minimal GL program (clear, one point, swap) on
// the same X server, timed as the digitiser's is: until an X damage event shows it. the presses
// fall at phases spread over a packet, as the digitiser's fall anywhere in one; each press ends
// (release and four packets) before the next. also start-up with --open: from starting the
// digitiser to its first frame showing the muscle, beside a floor started and timed the same way: a
// program of its own (bench/open_floor_window.cpp) that reads the file into model-shaped vectors
// and draws one frame of its points and segments from vertex arrays in a window of the same size;
// floor_load_ms is that reading alone, in this process.
//   press_gl_bench [--benchmark_filter=...]
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "arm/arm_session.h"
#include "arm/serial_port.h"
#include "bench/floor_point_file.h"
#include "tests/support/gui_session.h"
#include "tests/support/piped_child.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kPresses = 21;
// a capture's ring fades within 0.9 s: the next press waits until the picture is still
constexpr int kBetweenPressesMs = 1100;

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// a point file of one head and one layer: `points` in fibres of 50, then an empty current
// fibre the presses append to
void writeMuscle(const std::string& path, long points) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return;
  const long fibres = points / 50;
  std::fprintf(f, "0.000000\n0.000000\n0.000000\nm\n1\nh\n1\n%ld\n", fibres + 1);
  for (double v : {10, 0, 0, 0, 0, 0, 0, 0, 10}) std::fprintf(f, "%f\n", v);
  for (long i = 0; i < fibres; ++i) {
    std::fprintf(f, "50\n");
    for (int k = 0; k < 50; ++k)
      std::fprintf(f, "%f\n%f\n%f\n", double(i % 200), double(k), double(i / 200));
  }
  std::fprintf(f, "0\n");
  std::fclose(f);
}

// the virtual arm linked as COM1 in a folder, steered without waiting for its results
struct Arm {
  PipedChild child;
  std::string device;
  Arm(const std::string& dir, int baud)
      : child({builtBinary("virtual-arm"), "--link", dir, "--baud", std::to_string(baud)}),
        device(child.line()) {}
  // the results of the commands sent so far, up to n of them
  void results(int n) {
    for (int got = 0; got < n;) {
      const std::string l = child.line(5000);
      if (l.empty()) return;
      if (l.rfind("ok", 0) == 0 || l.rfind("error", 0) == 0) ++got;
    }
  }
};

// the floor's line: the digitiser's motion request and the framing of its answers, on the
// port's own descriptor, so the loop that bounds the sampler runs none of its code.
// six encoders, no time stamp, no analogue channels: what the sampler asks for
constexpr unsigned char kMotionRequest = 0x03;

// a motion answer's data bytes from its header's group bits (the request's, top bit set):
// the buttons, two for the time stamp (bit 5), the channels of bits 2-3 and one byte of
// their low bits, two for each encoder of bits 0-1
int motionDataLength(int header) {
  static const int channels[4] = {0, 2, 4, 8}, encoders[4] = {0, 5, 7, 6};
  const int c = channels[(header >> 2) & 3];
  return 1 + ((header & 0x20) ? 2 : 0) + (c > 0 ? c + 1 : 0) + 2 * encoders[header & 3];
}

// the descriptor the session opened on the device, found as any program would find it
int descriptorOf(const std::string& device) {
  char want[PATH_MAX];
  if (!realpath(device.c_str(), want)) return -1;
  DIR* d = opendir("/proc/self/fd");
  if (!d) return -1;
  int found = -1;
  while (dirent* e = readdir(d)) {
    const int fd = std::atoi(e->d_name);
    if (e->d_name[0] == '.' || fd == dirfd(d)) continue;
    char got[PATH_MAX];
    const std::string link = std::string("/proc/self/fd/") + e->d_name;
    const ssize_t n = readlink(link.c_str(), got, sizeof got - 1);
    if (n <= 0) continue;
    got[n] = '\0';
    if (std::strcmp(got, want) == 0) found = fd;
  }
  closedir(d);
  return found;
}

// asks without pause as the sampler does: the next request goes out the moment an
// answer's header is in, so the arm starts the next answer as this one ends; never more
// than one request ahead
class FloorLine {
 public:
  explicit FloorLine(int fd) : fd_(fd), dataLength_(motionDataLength(0x80 | kMotionRequest)) {}

  // waits at most us microseconds for bytes and takes what has come; whole(buttons) for
  // each whole packet
  template <class Whole>
  void step(long us, Whole&& whole) {
    if (!asked_ && due_ < 0) ask();
    // an answer lost on the way: ask again rather than wait for ever
    if (msSince(heard_) > 200) {
      due_ = -1;
      ask(true);
    }
    pollfd p{fd_, POLLIN, 0};
    const timespec limit{us / 1000000, (us % 1000000) * 1000};
    if (ppoll(&p, 1, &limit, nullptr) <= 0) return;
    unsigned char bytes[64];
    const ssize_t n = read(fd_, bytes, sizeof bytes);
    if (n > 0) heard_ = Clock::now();
    for (ssize_t i = 0; i < n; ++i) take(bytes[i], whole);
  }
  // the answer still due, then the line at rest
  void drain() {
    stop_ = true;  // no further request
    while ((asked_ || due_ >= 0) && msSince(heard_) < 200) step(20000, [](int) {});
  }
  double packetsPerSecond() const {
    const double s = std::chrono::duration<double>(lastPacket_ - firstPacket_).count();
    return s > 0 ? double(packets_ - 1) / s : 0;
  }

 private:
  void ask(bool again = false) {
    if ((asked_ && !again) || stop_) return;
    if (write(fd_, &kMotionRequest, 1) != 1) return;
    asked_ = true;
    heard_ = Clock::now();
  }
  template <class Whole>
  void take(unsigned char b, Whole& whole) {
    if (b & 0x80) {  // a header: a data byte never has the top bit set
      asked_ = false;
      ask();
      due_ = dataLength_;
      buttons_ = -1;
      return;
    }
    if (due_ < 0) return;  // a stray byte, no packet's
    if (buttons_ < 0) buttons_ = b;
    if (--due_ == 0) {
      due_ = -1;
      lastPacket_ = Clock::now();
      if (packets_++ == 0) firstPacket_ = lastPacket_;
      whole(buttons_);
    }
  }
  int fd_;
  int dataLength_;
  bool asked_ = false, stop_ = false;
  int due_ = -1;  // data bytes still due for the packet begun, -1 between packets
  int buttons_ = -1;
  long packets_ = 0;
  // the last byte in or request out
  Clock::time_point heard_ = Clock::now(), firstPacket_, lastPacket_;
};

// the floor's loop on the connected line: for each press, the moment the second packet
// showing button 1 is in after the command, and the moment the frame that frame() draws
// then is seen (frame() false: not seen). packetsPerSecond: what the loop carried
struct FloorPress {
  double lineMs = -1, frameMs = -1;  // medians from the command
  double packetsPerSecond = 0;
};
template <class Frame>
FloorPress floorPresses(int fd, Arm& arm, int baud, Frame&& frame) {
  FloorLine line(fd);
  const auto ignore = [](int) {};
  const double packetMs = 1000.0 * 10 * (1 + motionDataLength(0x80 | kMotionRequest)) / baud;
  std::vector<double> delays, framed;
  for (int i = 0; i < kPresses; ++i) {
    // the digitiser's presses fall anywhere in a packet: these are spread over its length
    const double leadMs = 20 + packetMs * (i + 0.5) / kPresses;
    const Clock::time_point start = Clock::now();
    for (double left; (left = leadMs - msSince(start)) > 0;) line.step(long(left * 1000), ignore);
    arm.child.send("hold 1 30");
    arm.child.send("wait 4");
    const Clock::time_point pressed = Clock::now();
    int shown = 0;
    while (shown < 2 && msSince(pressed) < 2000) {
      line.step(20000, [&](int buttons) {
        if ((buttons & 1) && ++shown == 2) delays.push_back(msSince(pressed));
      });
    }
    // the point on screen at once, the line still carrying the answer asked for
    if (shown == 2 && frame(i)) framed.push_back(msSince(pressed));
    // on through the release and the packets the arm waits for, so it has taken both
    // commands before the next press
    for (int results = 0; results < 2 && msSince(pressed) < 5000;) {
      line.step(1000, ignore);
      const std::string l = arm.child.line(0);
      if (l.rfind("ok", 0) == 0 || l.rfind("error", 0) == 0) ++results;
    }
  }
  line.drain();
  FloorPress got;
  got.lineMs = median(delays);
  got.frameMs = framed.size() == delays.size() ? median(framed) : -1;
  got.packetsPerSecond = line.packetsPerSecond();
  return got;
}

// a window of the floors' own, 640 x 480 as the digitiser's
int floorWindow() {
  static bool ready = false;
  if (!ready) {
    int argc = 1;
    char name[] = "press_gl_bench";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    ready = true;
  }
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(640, 480);
  return glutCreateWindow("floor");
}

// an X error (the window gone) ends the wait, not the process with its children
int xErrors = 0;
int countXError(Display*, XErrorEvent* e) {
  ++xErrors;
  std::fprintf(stderr, "X error %d (request %d.%d)\n", e->error_code, e->request_code,
               e->minor_code);
  return 0;
}

// the window's picture changing, seen from another X client
class DamageWatch {
 public:
  DamageWatch(const std::string& display, const std::string& window) {
    XSetErrorHandler(countXError);
    dpy_ = XOpenDisplay(display.c_str());
    if (!dpy_ || !XDamageQueryExtension(dpy_, &eventBase_, &errorBase_)) return;
    damage_ = XDamageCreate(dpy_, Window(std::strtoul(window.c_str(), nullptr, 10)),
                            XDamageReportNonEmpty);
    XSync(dpy_, False);
  }
  ~DamageWatch() {
    if (damage_) XDamageDestroy(dpy_, damage_);
    if (dpy_) XCloseDisplay(dpy_);
  }
  bool ok() const { return damage_ != 0; }
  // forgets the damage so far
  void clear() {
    drain();
    XDamageSubtract(dpy_, damage_, None, None);
    XSync(dpy_, False);
    drain();
  }
  // waits for the next damage; false after ms
  bool next(int ms) {
    const Clock::time_point start = Clock::now();
    for (;;) {
      if (drain()) return true;
      const int left = ms - int(msSince(start));
      if (left <= 0) return false;
      pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
      poll(&p, 1, left);
    }
  }

 private:
  bool drain() {
    bool damaged = false;
    while (XPending(dpy_) > 0) {
      XEvent ev;
      XNextEvent(dpy_, &ev);
      damaged = damaged || ev.type == eventBase_ + XDamageNotify;
    }
    if (damaged) XDamageSubtract(dpy_, damage_, None, None);
    return damaged;
  }
  Display* dpy_ = nullptr;
  Damage damage_ = 0;
  int eventBase_ = 0, errorBase_ = 0;
};

// the smallest GL program's window: a frame is a clear, one point and the swap, seen when
// another X client sees the window's picture change (as the digitiser's frame is timed)
class MinimalFrame {
 public:
  explicit MinimalFrame(const std::string& display) : window_(floorWindow()) {
    glutDisplayFunc([] {});                            // drawn below, not from the loop
    for (int i = 0; i < 20; ++i) glutMainLoopEvent();  // mapped
    glFinish();
    watch_.emplace(display, std::to_string(glXGetCurrentDrawable()));
  }
  ~MinimalFrame() {
    watch_.reset();
    glutDestroyWindow(window_);
    glutMainLoopEvent();
  }
  bool ok() const { return watch_->ok(); }
  // the damage so far forgotten, so the next frame's is the one seen
  void ready() {
    glutMainLoopEvent();
    watch_->clear();
  }
  // one frame, its point moved by i; false when it was not seen within a second
  bool show(int i) {
    glClearColor(0.9f, 0.9f, 0.9f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPointSize(3);
    glBegin(GL_POINTS);
    glVertex2f(0.01f * float(i % 10), 0);
    glEnd();
    glutSwapBuffers();
    return watch_->next(1000);
  }

 private:
  int window_;
  std::optional<DamageWatch> watch_;
};

// one such frame on a still machine
double minimalFrameMs(const std::string& display) {
  static double ms = -1;
  if (ms >= 0) return ms;
  MinimalFrame frame(display);
  std::vector<double> frames;
  for (int i = 0; i < 41 && frame.ok(); ++i) {
    frame.ready();
    const Clock::time_point t = Clock::now();
    if (frame.show(i)) frames.push_back(msSince(t));
  }
  ms = median(frames);
  return ms;
}

XvfbServer& xServer() {
  static XvfbServer x;
  return x;
}

// the first top-level window mapped on the display after this starts watching, and the
// first change to its picture after it showed up
class FirstFrameWatch {
 public:
  explicit FirstFrameWatch(const std::string& display) {
    dpy_ = XOpenDisplay(display.c_str());
    if (!dpy_ || !XDamageQueryExtension(dpy_, &eventBase_, &errorBase_)) return;
    XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
    XSync(dpy_, False);
  }
  ~FirstFrameWatch() {
    if (dpy_) XCloseDisplay(dpy_);
  }
  // waits for the window to be mapped and then for damage to it that satisfies shows;
  // the time of that damage, or nothing after ms
  std::optional<Clock::time_point> wait(const std::string& display, int ms,
                                        bool (*shows)(const WindowPixels&)) {
    const Clock::time_point start = Clock::now();
    Window window = 0;
    Damage damage = 0;
    while (msSince(start) < ms) {
      while (XPending(dpy_) > 0) {
        XEvent ev;
        XNextEvent(dpy_, &ev);
        if (ev.type == MapNotify && !window) {
          window = ev.xmap.window;
          damage = XDamageCreate(dpy_, window, XDamageReportNonEmpty);
          XSync(dpy_, False);
        } else if (window && ev.type == eventBase_ + XDamageNotify) {
          const Clock::time_point at = Clock::now();
          XDamageSubtract(dpy_, damage, None, None);
          XSync(dpy_, False);
          if (shows(WindowPixels::grab(display, std::to_string(window)))) return at;
        }
      }
      pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
      poll(&p, 1, 50);
    }
    return std::nullopt;
  }

 private:
  Display* dpy_ = nullptr;
  int eventBase_ = 0, errorBase_ = 0;
};

bool showsFibres(const WindowPixels& p) {
  // the fibres of the current head (the file's only one) in their colours
  return p.count(0, 0, p.width(), p.height(), [](Pixel q) {
    return colourIs(q, 0.8, 0.8, 0.95) || colourIs(q, 0.0, 0.0, 0.7);
  }) > 200;
}

// points: the muscle's size
void BM_OpenToFirstFrame(benchmark::State& state) {
  const long points = state.range(0);
  XvfbServer& x = xServer();
  if (x.display().empty()) return state.SkipWithError("no Xvfb");
  setenv("DISPLAY", x.display().c_str(), 1);
  TempDir dir;
  writeMuscle(dir.file("m.raw"), points);
  if (symlink("/nonexistent-serial-device", dir.file("COM1").c_str()) != 0)
    return state.SkipWithError("no link");
  // each start is one sample of a machine whose pace wanders: the medians of five,
  // the floor's and the digitiser's starts taking turns
  constexpr int kStarts = 5;
  std::vector<double> loads, floors, starts;
  for (auto _ : state) {
    for (int i = 0; i < kStarts; ++i) {
      Clock::time_point t;
      {
        // the floor program, started and watched as the digitiser is
        FirstFrameWatch watch(x.display());
        t = Clock::now();
        ChildProcess floor({SV_OPEN_FLOOR, "m.raw"}, x.display(), dir.path());
        const std::optional<Clock::time_point> shown = watch.wait(x.display(), 60000, showsFibres);
        if (!shown) return state.SkipWithError("no first frame from the floor");
        floors.push_back(std::chrono::duration<double, std::milli>(*shown - t).count());
      }  // ended here
      t = Clock::now();
      const FloorModel model = floorLoad(dir.file("m.raw"));
      loads.push_back(msSince(t));
      FirstFrameWatch watch(x.display());
      t = Clock::now();
      ChildProcess digitizer({builtBinary("stelvane-digitizer"), "--quiet", "--open", "m.raw"},
                             x.display(), dir.path());
      const std::optional<Clock::time_point> shown = watch.wait(x.display(), 60000, showsFibres);
      if (!shown) return state.SkipWithError("no first frame");
      starts.push_back(std::chrono::duration<double, std::milli>(*shown - t).count());
      const std::string window = waitForWindow(x.display(), "Stelvane Digitizer Application");
      sendDeleteWindow(x.display(), window);
      digitizer.wait();
    }
  }
  const double startMs = median(starts), floorMs = median(floors), loadMs = median(loads);
  state.counters["first_frame_ms"] = startMs;
  state.counters["floor_ms"] = floorMs;
  state.counters["floor_load_ms"] = loadMs;
  state.counters["ratio"] = startMs / floorMs;
}

// baud, points
void BM_PressToFrame(benchmark::State& state) {
  const int baud = int(state.range(0));
  const long points = state.range(1);
  XvfbServer& x = xServer();
  if (x.display().empty()) return state.SkipWithError("no Xvfb");
  setenv("DISPLAY", x.display().c_str(), 1);
  const double frameFloor = minimalFrameMs(x.display());
  TempDir dir;
  writeMuscle(dir.file("m.raw"), points);
  Arm arm(dir.path(), baud);
  if (arm.device.empty()) return state.SkipWithError("no virtual arm");

  // the floor first, on the same line, before the digitiser takes it: the bare loop, and
  // the minimal frame drawn the moment it has the press
  FloorPress floor;
  {
    ArmSession s;
    setSerialDeviceName(1, dir.file("COM1"));
    if (armConnectInMillimetres(s, 1, baud) != HciStatus::ok)
      return state.SkipWithError("no connection");
    const int fd = descriptorOf(dir.file("COM1"));
    if (fd < 0) return state.SkipWithError("no descriptor for the line");
    MinimalFrame frame(x.display());
    if (!frame.ok()) return state.SkipWithError("no damage extension");
    frame.ready();
    floor = floorPresses(fd, arm, baud, [&](int i) {
      const bool seen = frame.show(i);
      frame.ready();
      return seen;
    });
    armDisconnect(s);
  }
  if (floor.frameMs < 0) return state.SkipWithError("a floor frame was not seen");

  ChildProcess digitizer(
      {builtBinary("stelvane-digitizer"), "--quiet", "1", std::to_string(baud), "--open", "m.raw"},
      x.display(), dir.path());
  const std::string window = waitForWindow(x.display(), "Stelvane Digitizer Application");
  if (window.empty()) return state.SkipWithError("no window");
  arm.child.send("wait 50");  // connected and sampling
  arm.results(1);
  // the start-up messages expire (a frame each) before the first press
  poll(nullptr, 0, 7000);
  std::optional<DamageWatch> watching(std::in_place, x.display(), window);
  DamageWatch& watch = *watching;
  if (!watch.ok()) return state.SkipWithError("no damage extension");
  std::vector<double> delays;
  for (auto _ : state) {
    for (int i = 0; i < kPresses; ++i) {
      poll(nullptr, 0, kBetweenPressesMs);  // the last ring gone, the picture still
      watch.clear();
      arm.child.send("hold 1 30");
      arm.child.send("wait 4");
      const Clock::time_point pressed = Clock::now();
      if (watch.next(3000)) delays.push_back(msSince(pressed));

      arm.results(2);
    }
  }
  watching.reset();  // before the window goes
  sendDeleteWindow(x.display(), window);
  digitizer.wait();

  const double got = median(delays);
  state.counters["press_to_frame_ms"] = got;
  state.counters["floor_ms"] = floor.frameMs;
  state.counters["floor_line_ms"] = floor.lineMs;
  // the floor's parts apart: its line, and its frame on a still machine
  state.counters["floor_frame_still_ms"] = frameFloor;
  state.counters["floor_line_and_still_frame_ms"] = floor.lineMs + frameFloor;
  state.counters["floor_line_packets_per_s"] = floor.packetsPerSecond;
  state.counters["ratio"] = got / floor.frameMs;
  state.counters["presses_seen"] = double(delays.size());
}
}  // namespace

BENCHMARK(BM_PressToFrame)
    ->ArgsProduct({{19200, 115200}, {0, 100000, 1000000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenToFirstFrame)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
