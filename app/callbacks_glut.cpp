#include "app/callbacks_glut.h"

#include <GL/freeglut.h>

#include "app/display_glut.h"
#include "app/idle.h"
#include "app/keyboard.h"
#include "app/mouse.h"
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
}
