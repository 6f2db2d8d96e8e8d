#include "render/scene_gl.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {
void vertex(Point3 p) { glVertex3f(float(p.x), float(p.y), float(p.z)); }

void colour(Rgb c) { glColor3f(c.r, c.g, c.b); }

void recordGrid() {
  glPushMatrix();
  glColor3f(0.5f, 0.5f, 0.5f);
  glLineWidth(1);
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) glRotatef(90, 0, 1, 0);
    glBegin(GL_LINES);
    float v = -100;
    for (int i = 0; i < 21; ++i, v += 10) {
      glVertex3f(v, 0, -100);
      glVertex3f(v, 0, 100);
    }
    glEnd();
  }
  glPopMatrix();
}
}  // namespace

void drawGrid(unsigned& gridList, Point3 centre) {
  glPushMatrix();
  glTranslatef(float(centre.x), float(centre.y), float(centre.z));
  if (gridList == 0) {
    gridList = glGenLists(1);
    glNewList(gridList, GL_COMPILE_AND_EXECUTE);
    recordGrid();
    glEndList();
  } else {
    glCallList(gridList);
  }
  glPopMatrix();
}

void drawStylus(const StylusMarks& marks) {
  const Point3 tip = marks.tip;
  glColor3f(1.0f, 0.5f, 0.5f);
  glPointSize(3);
  glBegin(GL_POINTS);
  vertex(tip);
  glEnd();

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  GLUquadric* quadric = gluNewQuadric();

  if (marks.hasGuide) {
    glColor3f(0.5f, 1.0f, 0.5f);
    glBegin(GL_LINES);
    vertex(tip);
    vertex(marks.guideEnd);
    glEnd();
  }

  glColor4f(0.2f, 0.8f, 1.0f, 0.6f);
  glLineWidth(2);
  glBegin(GL_LINES);
  vertex(marks.groundPoint + Point3{0, 0.9, 0});
  vertex(tip);
  glEnd();
  glLineWidth(1);

  glPushMatrix();
  glTranslatef(float(marks.groundPoint.x), float(marks.groundPoint.y), float(marks.groundPoint.z));
  glRotatef(-90, 1, 0, 0);
  glColor4f(0.2f, 0.8f, 1.0f, 0.18f);
  gluQuadricDrawStyle(quadric, GLU_FILL);
  gluDisk(quadric, 3, 5, 32, 1);

  glColor4f(0.2f, 0.8f, 1.0f, 0.6f);
  glLineWidth(2);
  gluQuadricDrawStyle(quadric, GLU_SILHOUETTE);
  gluDisk(quadric, 0, 5, 32, 1);
  glLineWidth(1);

  glColor4f(0.2f, 0.8f, 1.0f, 0.6f);
  gluQuadricDrawStyle(quadric, GLU_SILHOUETTE);
  glLineWidth(2);
  glEnable(GL_LINE_STIPPLE);
  glLineStipple(1, 0x0F0F);
  gluDisk(quadric, 0, 0.5, 32, 1);
  glLineWidth(1);
  glDisable(GL_LINE_STIPPLE);

  glColor4f(0.2f, 0.8f, 1.0f, 0.18f);
  gluQuadricDrawStyle(quadric, GLU_FILL);
  gluDisk(quadric, 0, 0.5, 32, 1);
  gluCylinder(quadric, 0.5, 0, 1, 32, 1);
  glPopMatrix();

  gluDeleteQuadric(quadric);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void drawFibres(const std::vector<FibreRun>& runs) {
  glPointSize(3);
  glLineWidth(1);
  glEnableClientState(GL_VERTEX_ARRAY);
  for (const FibreRun& run : runs) {
    // the stored doubles go straight to the driver, which takes them to single precision
    glVertexPointer(3, GL_DOUBLE, sizeof(Point3), run.points);
    colour(pointColour(run.role));
    glDrawArrays(GL_POINTS, 0, GLsizei(run.count));
    if (run.count > 1) {
      colour(segmentColour(run.role));
      glDrawArrays(GL_LINE_STRIP, 0, GLsizei(run.count));
    }
  }
  glDisableClientState(GL_VERTEX_ARRAY);
}
