#include "app/main_loop_glut.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <csignal>

#include "app/close_request.h"
#include "app/idle.h"
#include "app/loop_wake.h"
#include "app/present_glut.h"
#include "app/redraw.h"
#include "app/stop_signals.h"
#include "app/ui_state.h"

namespace {
// a wake-up lost in a race (a signal between the check and the sleep) costs at most this
constexpr int kLongestSleepMs = 500;

Bool isDeleteWindow(Display*, XEvent* event, XPointer deleteWindow) {
  return event->type == ClientMessage &&
         Atom(event->xclient.data.l[0]) == *reinterpret_cast<Atom*>(deleteWindow);
}

// the window manager's close request is taken before the window system sees it (which
// would destroy the window and exit): the work decides whether the window closes. put
// back, the request takes its usual way out, through the exit hook.
void takeCloseRequests(Display* display, Atom deleteWindow) {
  XEvent event;
  if (!XCheckIfEvent(display, &event, isDeleteWindow, reinterpret_cast<XPointer>(&deleteWindow)))
    return;
  if (onCloseRequest(uiState())) {
    XPutBackEvent(display, &event);
    return;
  }
  noteInput(uiState());  // the window shows why it stays
}
}  // namespace

void runMainLoop() {
  Display* display = glXGetCurrentDisplay();
  const int xfd = display ? ConnectionNumber(display) : -1;
  const Atom deleteWindow = display ? XInternAtom(display, "WM_DELETE_WINDOW", False) : None;
  for (;;) {
    if (display) takeCloseRequests(display, deleteWindow);
    glutMainLoopEvent();  // every pending event, then the frame if one was asked for
    clearLoopWake();
    // a stop signal ends the process the way a normal exit does (saving unsaved work and
    // disconnecting the arm), then by that signal
    if (const int signal = stopSignalReceived()) {
      exitHook();
      std::signal(signal, SIG_DFL);
      std::raise(signal);
    }
    // an exposure heard after its frame: a frame that copies the whole window
    if (exposurePending()) {
      glutPostRedisplay();
      continue;
    }
    if (idleStep(uiState())) {
      glutPostRedisplay();
      continue;  // the next pass draws it
    }
    // events the last calls already read from the socket would not wake the poll
    if (display && XPending(display)) continue;
    // no longer than until a frame is due for a message's expiry or a fading ring
    pollfd fds[3] = {
        {xfd, POLLIN, 0}, {loopWakeFd(), POLLIN, 0}, {exposureConnection(), POLLIN, 0}};
    poll(fds, 3, msUntilFrameDue(uiState(), std::chrono::steady_clock::now(), kLongestSleepMs));
  }
}
