/*
 * Registers the GLUT callbacks, which pass each window event to the shell's handlers on the one
 * shared uiState, with the window's size where the handler needs it.
 */
#include "app/callbacks_glut.h"

#include <GL/freeglut.h>

#include "app/display_glut.h"
#include "app/keyboard.h"
#include "app/mouse.h"
#include "app/redraw.h"
#include "app/ui_state.h"

namespace {
int windowWidth() { return glutGet(GLUT_WINDOW_WIDTH); }
int windowHeight() { return glutGet(GLUT_WINDOW_HEIGHT); }

void display() { displayFrame(uiState(), windowWidth(), windowHeight()); }

// every input may change what the window shows: the window loop draws after it
void reshape(int w, int h) {
  glViewport(0, 0, w, h);
  // The camera's projection follows the new size only when a camera exists.
  if (uiState().camera) reshapeCamera(*uiState().camera, w, h);
  noteInput(uiState());
}

void mouse(int button, int state, int x, int y) {
  onMouseButton(uiState(), button, state, x, y, windowWidth(), windowHeight());
  noteInput(uiState());
}

void motion(int x, int y) {
  onMouseMotion(uiState(), x, y, windowWidth(), windowHeight());
  noteInput(uiState());
}

// The pointer position GLUT passes is ignored, and the modifiers are read here because
// glutGetModifiers answers only inside input callbacks.
void keyboard(unsigned char key, int, int) {
  onKey(uiState(), key, glutGetModifiers());
  noteInput(uiState());
}
void special(int key, int, int) {
  onSpecialKey(uiState(), key, glutGetModifiers());
  noteInput(uiState());
}
}  // namespace

void registerCallbacks() {
  glutDisplayFunc(display);
  glutReshapeFunc(reshape);
  glutMouseFunc(mouse);
  glutMotionFunc(motion);
  glutKeyboardFunc(keyboard);
  glutSpecialFunc(special);
}
