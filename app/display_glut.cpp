#include "app/display_glut.h"

#include <GL/freeglut.h>

void displayFrame(UiState& ui, int width, int height) {
  (void)width;
  (void)height;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (ui.camera) ui.camera->applyView();
  glutSwapBuffers();
}
