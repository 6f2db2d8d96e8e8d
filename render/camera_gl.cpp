/*
 * Loads the camera into GL's projection and modelview matrices; gluPerspective takes the full
 * vertical angle, twice halfAngleY.
 */
#include <GL/glu.h>

#include "render/camera.h"

void Camera::applyView() const {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(2 * halfAngleY, aspect, nearDistance, farDistance);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z);
}
