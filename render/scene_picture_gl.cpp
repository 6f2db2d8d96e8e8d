#include "render/scene_picture_gl.h"

#include <GL/gl.h>

#include "model/digitizer_application.h"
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
bool appendable(const DigitizerApplication& app, std::uint64_t cachedRevision, unsigned head,
                unsigned layer, unsigned fibre) {
  const DigitizerApplication::AppendedPoint a = app.lastAppendedPoint();
  if (a.revision != app.revision() || cachedRevision + 1 != app.revision()) return false;
  // the fibre was the current one already, so its colours are the ones in the picture
  if (a.head != head || a.layer != layer || a.fibre != fibre) return false;
  if (a.head != app.currentHead() || a.layer != app.currentLayer() || a.fibre != app.currentFibre())
    return false;
  // and it is shown: all layers, or this is the head's last
  return app.showsAllLayers(a.head) || a.layer + 1 == app.layerCount(a.head);
}
}  // namespace

void ScenePicture::grab(Layer& layer) {
  layer.colour.resize(std::size_t(width_) * std::size_t(height_));
  layer.depth.resize(layer.colour.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, layer.colour.data());
  glReadPixels(0, 0, width_, height_, GL_DEPTH_COMPONENT, GL_FLOAT, layer.depth.data());
}

void ScenePicture::putColour(const Layer& layer) {
  glDisable(GL_DEPTH_TEST);
  glDrawPixels(width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, layer.colour.data());
  glEnable(GL_DEPTH_TEST);
}

void ScenePicture::putDepth(const Layer& layer) {
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthFunc(GL_ALWAYS);
  glDrawPixels(width_, height_, GL_DEPTH_COMPONENT, GL_FLOAT, layer.depth.data());
  glDepthFunc(GL_LESS);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

bool ScenePicture::sameView(const double (&matrices)[32], Point3 centre, int width,
                            int height) const {
  if (!valid_ || width != width_ || height != height_) return false;
  if (centre.x != centre_.x || centre.y != centre_.y || centre.z != centre_.z) return false;
  for (int i = 0; i < 32; ++i)
    if (matrices[i] != matrices_[i]) return false;
  return true;
}

void ScenePicture::draw(const Camera& camera, unsigned& gridList, Point3 centre,
                        const DigitizerApplication* app, const StylusMarks& marks, int width,
                        int height, bool viewMoving) {
  const ScenePass pass;
  if (!checkedStencil_) {
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    hasStencil_ = bits > 0;
    checkedStencil_ = true;
  }
  camera.applyView();
  if (!app || !hasStencil_ || width <= 0 || height <= 0) {
    // nothing worth keeping, or no stencil to lay the fibres over the marker with
    drawDirect(gridList, centre, app, marks);
    return;
  }
  if (viewMoving) {
    // the view changes with every frame of a drag: keeping pictures of it would only cost
    drawMoving(gridList, centre, *app, marks);
    return;
  }
  moving_ = DragDetail{};  // its runs point into the model as it was
  if (pending_) {
    // the last frame's point never reached the fibres' picture
    pending_ = false;
    revision_ = ~std::uint64_t(0);
  }
  const bool viewKept = keepGridPicture(gridList, centre, width, height);
  if (viewKept && app->revision() == revision_) {
    made_ = Made::reused;
    compose(camera, marks, width, height);
  } else if (viewKept && appendable(*app, revision_, head_, layer_, fibre_)) {
    // the point over the frame as it stands: it shows where its depth beats the scene's,
    // as it would beat the fibres' in their picture and then the grid's and the marker's
    compose(camera, marks, width, height);
    drawAppended(*app);
    pending_ = true;
    pendingRevision_ = app->revision();
    made_ = Made::appendedPoint;
  } else {
    keepFibresPicture(*app);
    compose(camera, marks, width, height);
  }
}

void ScenePicture::drawAppended(const DigitizerApplication& app) {
  const Fibre& f = app.heads()[head_][layer_][fibre_];
  const std::size_t n = f.size() >= 2 ? 2 : f.size();
  drawFibres(
      {FibreRun{f.data() + f.size() - n, n, FibreRole::currentFibre, head_, layer_, fibre_}});
}

void ScenePicture::catchUp(const Camera& camera, const DigitizerApplication& app, int width,
                           int height) {
  if (!pending_) return;
  pending_ = false;
  if (app.revision() != pendingRevision_ || width != width_ || height != height_) {
    revision_ = ~std::uint64_t(0);  // changed again since: drawn from the model next time
    return;
  }
  // the fibres' picture back, the new point and its segment onto it
  const ScenePass pass;
  rasterAtOrigin(width, height);
  putDepth(fibres_);
  putColour(fibres_);
  camera.applyView();
  drawAppended(app);
  grab(fibres_);
  revision_ = pendingRevision_;
}

void ScenePicture::drawDirect(unsigned& gridList, Point3 centre, const DigitizerApplication* app,
                              const StylusMarks& marks) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  drawGrid(gridList, centre);
  if (app) {
    drawStylus(marks);
    drawFibres(visibleFibres(*app));
  }
  made_ = Made::direct;
}

void ScenePicture::drawMoving(unsigned& gridList, Point3 centre, const DigitizerApplication& app,
                              const StylusMarks& marks) {
  if (movingApp_ != &app || movingRevision_ != app.revision() || moving_.runs.empty()) {
    moving_ = dragDetail(visibleFibres(app));
    movingApp_ = &app;
    movingRevision_ = app.revision();
  }
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  drawGrid(gridList, centre);
  drawStylus(marks);
  drawFibres(moving_.runs);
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

void ScenePicture::keepFibresPicture(const DigitizerApplication& app) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  drawFibres(visibleFibres(app));
  made_ = Made::everything;
  grab(fibres_);
  revision_ = app.revision();
  head_ = app.currentHead(), layer_ = app.currentLayer(), fibre_ = app.currentFibre();
  valid_ = true;
}

void ScenePicture::compose(const Camera& camera, const StylusMarks& marks, int width, int height) {
  // the grid as drawn, then the marker over it as a full draw would put it
  rasterAtOrigin(width, height);
  putDepth(grid_);
  putColour(grid_);
  camera.applyView();
  drawStylus(marks);
  // a fibre pixel shows where its depth beats what is there (the grid, the marker's tip;
  // the marker's translucent parts write no depth): the depth test marks those pixels in
  // the stencil, then the fibres' colours go only there
  rasterAtOrigin(width, height);
  glClearStencil(0);
  glClear(GL_STENCIL_BUFFER_BIT);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 1, 1);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDrawPixels(width, height, GL_DEPTH_COMPONENT, GL_FLOAT, fibres_.depth.data());
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilFunc(GL_EQUAL, 1, 1);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  putColour(fibres_);
  glDisable(GL_STENCIL_TEST);
  camera.applyView();
}
