// the floor of start-up with a file: a program of its own that does the least the
// digitiser must before its first frame shows the muscle. it reads the point file into
// model-shaped vectors with the floors' reader (bench/floor_point_file.h), opens a window
// of the digitiser's size and kind, and draws every fibre's points and segments from
// vertex arrays, the camera looking at the muscle's middle from afar; then it waits to be
// ended. press_gl_bench starts it and times it the same way as the digitiser.
//   open_floor_window FILE
#include <GL/freeglut.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/floor_point_file.h"

namespace {
FloorModel model;

void drawFrame() {
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  std::size_t longest = 0;
  for (const FloorHead& head : model.heads)
    for (const FloorLayer& layer : head)
      for (const Fibre& fibre : layer) {
        longest = std::max(longest, fibre.size());
        for (const Point3& p : fibre) {
          const double v[3] = {p.x, p.y, p.z};
          for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
        }
      }
  double c[3], r2 = 0;
  for (int k = 0; k < 3; ++k)
    c[k] = (lo[k] + hi[k]) / 2, r2 += (hi[k] - lo[k]) * (hi[k] - lo[k]) / 4;
  const double d = std::sqrt(r2) / std::sin(27.7 * 3.141592653589793 / 180) / std::sqrt(3.0);
  // the current head's colours, as the digitiser shows a file's only head
  std::vector<float> pointColours(3 * longest), segmentColours(3 * longest);
  for (std::size_t i = 0; i < longest; ++i) {
    pointColours[3 * i] = pointColours[3 * i + 1] = 0.75f, pointColours[3 * i + 2] = 0.9f;
    segmentColours[3 * i] = segmentColours[3 * i + 1] = 0.8f, segmentColours[3 * i + 2] = 0.95f;
  }
  glClearColor(0.9f, 0.9f, 0.9f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(55.4, 640.0 / 480, 0.001, 1000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(c[0] + d, c[1] + d, c[2] + d, c[0], c[1], c[2], 0, 1, 0);
  glPointSize(3);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  for (const FloorHead& head : model.heads)
    for (const FloorLayer& layer : head)
      for (const Fibre& fibre : layer) {
        glVertexPointer(3, GL_DOUBLE, 0, fibre.data());
        glColorPointer(3, GL_FLOAT, 0, pointColours.data());
        glDrawArrays(GL_POINTS, 0, GLsizei(fibre.size()));
        glColorPointer(3, GL_FLOAT, 0, segmentColours.data());
        glDrawArrays(GL_LINE_STRIP, 0, GLsizei(fibre.size()));
      }
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glutSwapBuffers();
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: open_floor_window FILE\n");
    return 2;
  }
  model = floorLoad(argv[1]);
  glutInitWindowSize(640, 480);
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
  glutCreateWindow("open floor");
  glutDisplayFunc(drawFrame);
  glutMainLoop();
  return 0;
}
