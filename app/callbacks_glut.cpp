#include "app/callbacks_glut.h"

#include <GL/freeglut.h>

#include <csignal>

#include "app/display_glut.h"
#include "app/idle.h"
#include "app/keyboard.h"
#include "app/mouse.h"
#include "app/stop_signals.h"
#include "app/ui_state.h"

namespace {
int windowWidth() { return glutGet(GLUT_WINDOW_WIDTH); }
int windowHeight() { return glutGet(GLUT_WINDOW_HEIGHT); }

void display() { displayFrame(uiState(), windowWidth(), windowHeight()); }

void reshape(int w, int h) {
  glViewport(0, 0, w, h);
  if (uiState().camera) reshapeCamera(*uiState().camera, w, h);
}

void mouse(int button, int state, int x, int y) {
  onMouseButton(uiState(), button, state, x, y, windowWidth(), windowHeight());
}

void motion(int x, int y) { onMouseMotion(uiState(), x, y, windowWidth(), windowHeight()); }

void idle() {
  idleStep(uiState());
  glutPostRedisplay();
}

void keyboard(unsigned char key, int, int) { onKey(uiState(), key); }

// GLUT cannot wait on a descriptor, so a small timer looks for a stop signal: ten times a
// second is quick enough for a person and costs nothing. the process then ends the way a
// normal exit does (saving unsaved work and disconnecting the arm) and dies of the signal.
constexpr unsigned kStopCheckMs = 100;
void checkStop(int) {
  if (const int signal = stopSignalReceived()) {
    exitHook();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  glutTimerFunc(kStopCheckMs, checkStop, 0);
}
void special(int key, int, int) { onSpecialKey(uiState(), key); }
}  // namespace

void registerCallbacks() {
  glutDisplayFunc(display);
  glutReshapeFunc(reshape);
  glutMouseFunc(mouse);
  glutMotionFunc(motion);
  glutIdleFunc(idle);
  glutKeyboardFunc(keyboard);
  glutSpecialFunc(special);
  glutTimerFunc(kStopCheckMs, checkStop, 0);
}
