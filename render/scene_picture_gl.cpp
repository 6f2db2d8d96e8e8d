#include "render/scene_picture_gl.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "model/edit/muscle_editor.h"
#include "render/scene_gl.h"

namespace {
// window pixels with the raster position at the lower left corner; the matrices are
// set again by the camera before anything 3-D is drawn
void rasterAtOrigin(int width, int height) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width, 0, height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRasterPos2i(0, 0);
}

// the appended point is drawn as its fibre's last two vertices (or its only one): the
// picture of the whole fibre minus the ones it already holds
bool appendable(const MuscleEditor& editor, std::uint64_t cachedRevision, unsigned head,
                unsigned layer, unsigned fibre) {
  const MuscleEditor::AppendedPoint a = editor.lastAppendedPoint();
  if (a.revision != editor.revision() || cachedRevision + 1 != editor.revision()) return false;
  // the fibre was the current one already, so its colours are the ones in the picture
  if (a.head != head || a.layer != layer || a.fibre != fibre) return false;
  if (a.head != editor.currentHead() || a.layer != editor.currentLayer() ||
      a.fibre != editor.currentFibre())
    return false;
  // and it is shown: all layers, or this is the head's last
  return editor.showsAllLayers(a.head) || a.layer + 1 == editor.layerCount(a.head);
}
}  // namespace

void ScenePicture::grab(Layer& layer, bool withDepth) {
  layer.colour.resize(std::size_t(width_) * std::size_t(height_));
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, layer.colour.data());
  if (!withDepth) return;
  layer.depth.resize(layer.colour.size());
  glReadPixels(0, 0, width_, height_, GL_DEPTH_COMPONENT, GL_FLOAT, layer.depth.data());
}

namespace {
// a part of a whole-window picture, with the matrices of rasterAtOrigin
void drawPart(int width, int x0, int y0, int x1, int y1, GLenum format, GLenum type,
              const void* pixels) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, x0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, y0);
  glRasterPos2i(x0, y0);
  glDrawPixels(x1 - x0, y1 - y0, format, type, pixels);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
}
}  // namespace

void ScenePicture::putColour(const Layer& layer, Rect r) {
  glDisable(GL_DEPTH_TEST);
  drawPart(width_, r.x0, r.y0, r.x1, r.y1, GL_RGBA, GL_UNSIGNED_BYTE, layer.colour.data());
  glEnable(GL_DEPTH_TEST);
}

void ScenePicture::putDepth(const Layer& layer, Rect r) {
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthFunc(GL_ALWAYS);
  drawPart(width_, r.x0, r.y0, r.x1, r.y1, GL_DEPTH_COMPONENT, GL_FLOAT, layer.depth.data());
  glDepthFunc(GL_LESS);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

ScenePicture::Rect ScenePicture::reach(const Point3* points, std::size_t count) const {
  // 3-pixel points and 2-pixel lines reach two pixels past their vertex; one more for
  // the rounding of where a vertex falls
  constexpr double kMargin = 3;
  const double* p = matrices_;       // projection, column major
  const double* m = matrices_ + 16;  // modelview
  double x0 = width_, y0 = height_, x1 = 0, y1 = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double v[4] = {points[i].x, points[i].y, points[i].z, 1};
    double e[4], c[4];
    for (int r = 0; r < 4; ++r)
      e[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
    for (int r = 0; r < 4; ++r)
      c[r] = p[r] * e[0] + p[4 + r] * e[1] + p[8 + r] * e[2] + p[12 + r] * e[3];
    // behind the eye (or on its plane) a segment's picture is not between its ends
    if (!(c[3] > 1e-9)) return whole();
    const double wx = (c[0] / c[3] + 1) * 0.5 * width_, wy = (c[1] / c[3] + 1) * 0.5 * height_;
    if (!std::isfinite(wx) || !std::isfinite(wy)) return whole();
    x0 = std::min(x0, wx), x1 = std::max(x1, wx);
    y0 = std::min(y0, wy), y1 = std::max(y1, wy);
  }
  const auto clampTo = [](double v, int top) { return int(std::clamp(v, 0.0, double(top))); };
  const Rect r{clampTo(std::floor(x0 - kMargin), width_),
               clampTo(std::floor(y0 - kMargin), height_), clampTo(std::ceil(x1 + kMargin), width_),
               clampTo(std::ceil(y1 + kMargin), height_)};
  if (r.x1 <= r.x0 || r.y1 <= r.y0) return {0, 0, 0, 0};
  return r;
}

ScenePicture::Rect ScenePicture::stylusReach(const StylusMarks& marks) const {
  // the tip, the guide's far end, the vertical line's foot, and the square around the
  // ground marker's disks (radius 5) and cone (height 1): every mark lies in their hull
  const Point3 g = marks.groundPoint;
  const Point3 points[] = {marks.tip,
                           marks.hasGuide ? marks.guideEnd : marks.tip,
                           g + Point3{0, 1, 0},
                           g + Point3{-5, 0, -5},
                           g + Point3{5, 0, -5},
                           g + Point3{-5, 0, 5},
                           g + Point3{5, 0, 5}};
  return reach(points, sizeof points / sizeof points[0]);
}

bool ScenePicture::sameView(const double (&matrices)[32], Point3 centre, int width,
                            int height) const {
  if (!valid_ || width != width_ || height != height_) return false;
  if (centre.x != centre_.x || centre.y != centre_.y || centre.z != centre_.z) return false;
  for (int i = 0; i < 32; ++i)
    if (matrices[i] != matrices_[i]) return false;
  return true;
}

std::optional<std::vector<PixelRect>> ScenePicture::draw(
    const Camera& camera, unsigned& gridList, Point3 centre, const MuscleEditor* editor,
    const StylusMarks& marks, int width, int height, bool viewMoving,
    const std::vector<PixelRect>* overLastFrame) {
  const ScenePass pass;
  const bool wasKept = lastKept_;
  lastKept_ = false;
  const bool stencil = hasStencil();
  camera.applyView();
  if (!editor || !stencil || width <= 0 || height <= 0) {
    // nothing worth keeping, or no stencil to lay the fibres over the marker with
    drawDirect(gridList, centre, editor, marks);
    return std::nullopt;
  }
  if (viewMoving) {
    // the view changes with every frame of a drag: keeping pictures of it would only cost
    drawMoving(camera, gridList, centre, *editor, marks, height);
    return std::nullopt;
  }
  moving_ = DragDetail{};  // its runs point into the model as it was
  if (pending_) {
    // the last frame's point never reached the fibres' picture
    pending_ = false;
    revision_ = ~std::uint64_t(0);
  }
  const bool viewKept = keepGridPicture(gridList, centre, width, height);
  // the grid's picture kept, the back buffer is still the last frame
  const bool overLast = overLastFrame && wasKept && viewKept;
  Rect redo = stylusReach(marks);
  const bool appended = refreshPictures(camera, *editor, viewKept, redo);
  // the frame: the scene's picture (over the last frame: only where the overlay changed
  // and where the marker was), and where the marker (and a new point) can reach, the
  // grid, the marker and the fibres laid together again
  rasterAtOrigin(width, height);
  std::optional<std::vector<PixelRect>> drawn;
  if (overLast && made_ != Made::everything)
    drawn = putSceneOverLastFrame(*overLastFrame, redo);
  else
    putColour(scene_, whole());
  compose(camera, &marks, redo);
  if (appended) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(redo.x0, redo.y0, redo.x1 - redo.x0, redo.y1 - redo.y0);
    drawAppended(*editor);
    glDisable(GL_SCISSOR_TEST);
    pending_ = true;
    pendingRevision_ = editor->revision();
  }
  lastKept_ = true;
  lastRedo_ = redo;
  return drawn;
}

bool ScenePicture::hasStencil() {
  if (!checkedStencil_) {
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    hasStencil_ = bits > 0;
    checkedStencil_ = true;
  }
  return hasStencil_;
}

bool ScenePicture::refreshPictures(const Camera& camera, const MuscleEditor& editor, bool viewKept,
                                   Rect& redo) {
  const bool appended = viewKept && editor.revision() != revision_ &&
                        appendable(editor, revision_, head_, layer_, fibre_);
  if (viewKept && editor.revision() == revision_) {
    made_ = Made::reused;
  } else if (appended) {
    // the point goes over the frame as it stands: where its depth beats the scene's, as it
    // would beat the fibres' in their picture and then the grid's and the marker's
    const Fibre& f = editor.muscle().heads[head_].layers[layer_].fibres[fibre_];
    const std::size_t n = f.size() >= 2 ? 2 : f.size();
    const Rect p = reach(f.data() + f.size() - n, n);
    redo = {std::min(redo.x0, p.x0), std::min(redo.y0, p.y0), std::max(redo.x1, p.x1),
            std::max(redo.y1, p.y1)};
    made_ = Made::appendedPoint;
  } else {
    keepFibresPicture(editor);
    keepScenePicture(camera);
  }
  return appended;
}

std::vector<PixelRect> ScenePicture::putSceneOverLastFrame(
    const std::vector<PixelRect>& overLastFrame, Rect redo) {
  std::vector<PixelRect> drawn = overLastFrame;
  addRect(drawn, lastRedo_);
  // compose lays everything in redo again: a still marker costs no put-back
  for (const Rect& r : drawn)
    if (!contains(redo, r)) putColour(scene_, r);
  addRect(drawn, redo);
  return drawn;
}

void ScenePicture::drawAppended(const MuscleEditor& editor) {
  const Fibre& f = editor.muscle().heads[head_].layers[layer_].fibres[fibre_];
  const std::size_t n = f.size() >= 2 ? 2 : f.size();
  drawFibres(
      {FibreRun{f.data() + f.size() - n, n, FibreRole::currentFibre, head_, layer_, fibre_}});
}

bool ScenePicture::catchUp(const Camera& camera, const MuscleEditor& editor, int width,
                           int height) {
  if (!pending_) return false;
  pending_ = false;
  if (editor.revision() != pendingRevision_ || width != width_ || height != height_) {
    revision_ = ~std::uint64_t(0);  // changed again since: drawn from the model next time
    return false;
  }
  // the fibres' picture back, the new point and its segment onto it
  const ScenePass pass;
  lastKept_ = false;  // the back buffer no longer holds the frame
  rasterAtOrigin(width, height);
  putDepth(fibres_, whole());
  putColour(fibres_, whole());
  camera.applyView();
  drawAppended(editor);
  grab(fibres_);
  revision_ = pendingRevision_;
  keepScenePicture(camera);
  return true;
}

void ScenePicture::drawDirect(unsigned& gridList, Point3 centre, const MuscleEditor* editor,
                              const StylusMarks& marks) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  drawGrid(gridList, centre);
  if (editor) {
    drawStylus(marks);
    drawFibres(visibleFibres(*editor));
    drawLandmarks(landmarkMarks(*editor));
  }
  made_ = Made::direct;
}

void ScenePicture::drawMoving(const Camera& camera, unsigned& gridList, Point3 centre,
                              const MuscleEditor& editor, const StylusMarks& marks, int height) {
  const bool stale =
      movingEditor_ != &editor || movingRevision_ != editor.revision() || moving_.runs.empty();
  std::vector<FibreRun> visible;
  if (stale) {
    visible = visibleFibres(editor);
    movingReach_ = layerReach(visible);
  }
  // a zoom brings the current layer nearer: its line is simplified again before it strays
  // a tenth further than it was simplified for (so never past half a pixel); zoomed far
  // out, again so it costs less
  const double tolerance = layerTolerance(movingReach_, camera, height);
  const bool zoomed = moving_.thinned && (tolerance * kDragLayerZoom < movingTolerance_ ||
                                          tolerance > 2 * movingTolerance_);
  if (stale || zoomed) {
    if (!stale) visible = visibleFibres(editor);
    DragLimits limits;
    limits.layerTolerance = tolerance;
    moving_ = dragDetail(visible, limits);
    movingEditor_ = &editor;
    movingRevision_ = editor.revision();
    movingTolerance_ = tolerance;
  }
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  drawGrid(gridList, centre);
  drawStylus(marks);
  if (!moving_.thinned) {
    drawFibres(moving_.runs);
  } else {
    drawSegments(moving_.vertices, moving_.colours, moving_.segments);
    // the fibre being digitised keeps its points
    for (const FibreRun& run : moving_.runs)
      if (run.role == FibreRole::currentFibre) drawFibres({run});
  }
  made_ = Made::moving;
}

bool ScenePicture::keepGridPicture(unsigned& gridList, Point3 centre, int width, int height) {
  double matrices[32];
  glGetDoublev(GL_PROJECTION_MATRIX, matrices);
  glGetDoublev(GL_MODELVIEW_MATRIX, matrices + 16);
  if (sameView(matrices, centre, width, height)) return true;
  width_ = width, height_ = height, centre_ = centre;
  for (int i = 0; i < 32; ++i) matrices_[i] = matrices[i];
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  drawGrid(gridList, centre);
  grab(grid_);
  return false;
}

void ScenePicture::keepFibresPicture(const MuscleEditor& editor) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  drawFibres(visibleFibres(editor));
  drawLandmarks(landmarkMarks(editor));
  made_ = Made::everything;
  grab(fibres_);
  revision_ = editor.revision();
  head_ = editor.currentHead(), layer_ = editor.currentLayer(), fibre_ = editor.currentFibre();
  valid_ = true;
}

void ScenePicture::keepScenePicture(const Camera& camera) {
  compose(camera, nullptr, whole());
  grab(scene_, false);
}

void ScenePicture::compose(const Camera& camera, const StylusMarks* marks, Rect r) {
  if (r.empty()) return;
  // nothing of this leaves r
  glEnable(GL_SCISSOR_TEST);
  glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
  // the grid as drawn, then the marker over it as a full draw would put it
  rasterAtOrigin(width_, height_);
  putDepth(grid_, r);
  putColour(grid_, r);
  if (marks) {
    camera.applyView();
    drawStylus(*marks);
    rasterAtOrigin(width_, height_);
  }
  // a fibre pixel shows where its depth beats what is there (the grid, the marker's tip;
  // the marker's translucent parts write no depth): the depth test marks those pixels in
  // the stencil, then the fibres' colours go only there
  glClearStencil(0);
  glClear(GL_STENCIL_BUFFER_BIT);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 1, 1);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  drawPart(width_, r.x0, r.y0, r.x1, r.y1, GL_DEPTH_COMPONENT, GL_FLOAT, fibres_.depth.data());
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilFunc(GL_EQUAL, 1, 1);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  putColour(fibres_, r);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_SCISSOR_TEST);
  camera.applyView();
}
