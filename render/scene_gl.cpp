/*
 * Issues the fixed-function GL calls for the scene. ScenePass saves enable, colour, depth, line
 * and point state and sets a common baseline, and the draw functions inside one return blending,
 * depth writes, line width, point size and stipple to it. drawGrid records the grid in a display
 * list on first use and replays it after that; drawFibres and drawSegments use client vertex and
 * colour arrays, and drawStylus and drawLandmarks use immediate mode and GLU quadrics.
 */
#include "render/scene_gl.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

namespace {
// the marker below the stylus: its lines, and its fills much fainter
constexpr float kMarker[3] = {0.2f, 0.8f, 1.0f};
constexpr float kMarkerLineAlpha = 0.6f, kMarkerFillAlpha = 0.18f;
void markerColour(float alpha) { glColor4f(kMarker[0], kMarker[1], kMarker[2], alpha); }

void vertex(Point3 p) { glVertex3f(float(p.x), float(p.y), float(p.z)); }

void recordGrid() {
  glPushMatrix();
  glColor3f(0.5f, 0.5f, 0.5f);
  glLineWidth(1);
  // The second pass rotates 90 degrees about y, so the same 21 lines along z become lines along x:
  // a square from -100 to 100 in steps of 10.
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

ScenePass::ScenePass() {
  // These attribute groups cover everything the constructor sets, so the destructor's pop restores
  // all of it.
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
               GL_LINE_BIT | GL_POINT_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glPointSize(3);
  glLineWidth(1);
}

ScenePass::~ScenePass() { glPopAttrib(); }

void drawGrid(unsigned& gridList, Point3 centre) {
  glPushMatrix();
  glTranslatef(float(centre.x), float(centre.y), float(centre.z));
  // A gridList of 0 means no list yet, so the first call records and draws at once. The
  // translation stays outside the list, so one list serves any centre.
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
  glBegin(GL_POINTS);
  vertex(tip);
  glEnd();

  // the marks are translucent and leave the depth buffer to the fibres
  glEnable(GL_BLEND);
  // With depth writes off, the translucent marks cannot hide fibres drawn after them; the tip
  // point above still writes depth.
  glDepthMask(GL_FALSE);
  GLUquadric* quadric = gluNewQuadric();

  if (marks.hasGuide) {
    glColor3f(0.5f, 1.0f, 0.5f);
    glBegin(GL_LINES);
    vertex(tip);
    vertex(marks.guideEnd);
    glEnd();
  }

  markerColour(kMarkerLineAlpha);
  glLineWidth(2);
  glBegin(GL_LINES);
  vertex(marks.groundPoint + Point3{0, 0.9, 0});
  vertex(tip);
  glEnd();

  glPushMatrix();
  glTranslatef(float(marks.groundPoint.x), float(marks.groundPoint.y), float(marks.groundPoint.z));
  // Rotating -90 about x turns GLU's z axis into y, so the disks lie flat on the ground and the
  // cone points up.
  glRotatef(-90, 1, 0, 0);
  markerColour(kMarkerFillAlpha);
  gluQuadricDrawStyle(quadric, GLU_FILL);
  gluDisk(quadric, 3, 5, 32, 1);

  markerColour(kMarkerLineAlpha);
  gluQuadricDrawStyle(quadric, GLU_SILHOUETTE);
  gluDisk(quadric, 0, 5, 32, 1);

  glEnable(GL_LINE_STIPPLE);
  glLineStipple(1, 0x0F0F);
  gluDisk(quadric, 0, 0.5, 32, 1);
  glDisable(GL_LINE_STIPPLE);
  glLineWidth(1);

  markerColour(kMarkerFillAlpha);
  gluQuadricDrawStyle(quadric, GLU_FILL);
  gluDisk(quadric, 0, 0.5, 32, 1);
  gluCylinder(quadric, 0.5, 0, 1, 32, 1);
  glPopMatrix();

  gluDeleteQuadric(quadric);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void drawFibres(const std::vector<FibreRun>& runs) {
  // colours go in as per-vertex arrays, not as the current colour: the rasteriser then
  // rounds them exactly as it does for immediate-mode vertices, so the picture matches.
  // a long fibre is sent in chunks so the colour arrays stay small.
  constexpr std::size_t kChunk = 4096;
  std::size_t longest = 0;
  // longest is capped at kChunk because no draw sends more vertices than that; with runs of 10 and
  // 6000 points it is 4096.
  for (const FibreRun& run : runs) longest = std::max(longest, std::min(run.count, kChunk));
  // Eight uniform blocks of longest colours each: the four roles' point colours, then their
  // segment colours, indexed by FibreRole's values 0 to 3.
  std::vector<float> colours(8 * longest * 3);
  for (int i = 0; i < 8; ++i) {
    const FibreRole role = FibreRole(i % 4);
    const Rgb c = i < 4 ? pointColour(role) : segmentColour(role);
    for (std::size_t k = 0; k < longest; ++k) {
      float* out = &colours[(i * longest + k) * 3];
      out[0] = c.r, out[1] = c.g, out[2] = c.b;
    }
  }
  const auto colourArray = [&](bool segment, FibreRole role) {
    return &colours[((segment ? 4 : 0) + int(role)) * longest * 3];
  };

  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  for (const FibreRun& run : runs) {
    // all of a fibre's points first, then its segments as strips sharing those points;
    // the stored doubles go straight to the driver, which takes them to single precision
    glColorPointer(3, GL_FLOAT, 0, colourArray(false, run.role));
    for (std::size_t start = 0; start < run.count; start += kChunk) {
      glVertexPointer(3, GL_DOUBLE, sizeof(Point3), run.points + start);
      glDrawArrays(GL_POINTS, 0, GLsizei(std::min(kChunk, run.count - start)));
    }
    glColorPointer(3, GL_FLOAT, 0, colourArray(true, run.role));
    // Strips step by kChunk - 1, so each one starts on the previous one's last vertex and no
    // segment is lost. With 5000 points they cover 0 to 4095 and 4095 to 4999, and a one-point run
    // draws no strip.
    for (std::size_t start = 0; start + 1 < run.count; start += kChunk - 1) {
      glVertexPointer(3, GL_DOUBLE, sizeof(Point3), run.points + start);
      glDrawArrays(GL_LINE_STRIP, 0, GLsizei(std::min(kChunk, run.count - start)));
    }
  }
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void drawSegments(const std::vector<float>& vertices, const std::vector<float>& colours,
                  const std::vector<unsigned>& segments) {
  if (segments.empty()) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, vertices.data());
  glColorPointer(3, GL_FLOAT, 0, colours.data());
  glDrawElements(GL_LINES, GLsizei(segments.size()), GL_UNSIGNED_INT, segments.data());
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void drawLandmarks(const LandmarkMarks& marks) {
  if (marks.points.empty()) return;
  glColor3f(1.0f, 0.85f, 0.1f);
  glPointSize(8);
  glBegin(GL_POINTS);
  for (const Point3& p : marks.points) vertex(p);
  glEnd();
  glPointSize(3);  // the pass's size
  if (!marks.hasLine) return;
  glEnable(GL_LINE_STIPPLE);
  glLineStipple(2, 0x3333);
  glBegin(GL_LINES);
  vertex(marks.origin);
  vertex(marks.insertion);
  glEnd();
  glDisable(GL_LINE_STIPPLE);
}
