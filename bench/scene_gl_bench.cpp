// frame time of the fibre drawing on muscles of 10 thousand to 1 million points: the
// vertex-array drawing beside the naive one (one begin/end per point and per segment),
// the window's frame when only the stylus moves (the kept scene pictures) beside the
// same frame on an empty scene, and a frame of a drag (the view turning, a large muscle
// thinned) beside the same vertices drawn from vertex buffers by code of the bench's own,
// after counting the pixels in which the two pictures differ. Time is wall-clock per
// frame; CPU is the whole process's, renderer threads included. needs an X display:
// DISPLAY, or an Xvfb it starts itself. exits 1 when the pictures differ in more than
// a thousandth of their pixels once depth ties are out of the way (near plane 10).
//   scene_gl_bench [--benchmark_filter=...]
#define GL_GLEXT_PROTOTYPES
#include <GL/freeglut.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/edit/muscle_editor.h"
#include "render/camera.h"
#include "render/drag_detail.h"
#include "render/scene.h"
#include "render/scene_gl.h"
#include "render/scene_picture_gl.h"
#include "render/window_layout.h"
#include "tests/support/gui_session.h"

namespace {
constexpr int kWidth = 640, kHeight = 480;
constexpr int kPointsPerFibre = 100;

// a muscle of two heads whose fibres fan out over the grid, gently curved, so that
// fibres cross and overlap in the picture as they do in a real muscle
std::unique_ptr<MuscleEditor> makeMuscle(int points) {
  Muscle m;
  const int fibres = points / kPointsPerFibre;
  const int heads = 2, layers = 4;
  const int perLayer = fibres / (heads * layers);
  for (int h = 0; h < heads; ++h) {
    m.heads.push_back(newHead(m));
    for (int l = 0; l < layers; ++l) {
      if (l > 0) m.heads[h].layers.push_back(newLayer(m));
      std::vector<Fibre>& layer = m.heads[h].layers[l].fibres;
      layer.resize(std::max(perLayer, 1));
      for (int f = 0; f < perLayer; ++f) {
        const double a = 6.283185307 * (f + 0.37 * l) / perLayer + h;
        for (int k = 0; k < kPointsPerFibre; ++k) {
          const double t = double(k) / (kPointsPerFibre - 1);
          const double r = 20 + 70 * t;
          layer[f].push_back(
              {r * std::cos(a + t), 10 * l + 30 * std::sin(3 * t) + 5 * h, r * std::sin(a + t)});
        }
      }
    }
  }
  auto editor = std::make_unique<MuscleEditor>();
  editor->takeMuscle(std::move(m));
  editor->selectHead(0);
  editor->selectLayer(1);
  editor->selectFibre(3);
  return editor;
}

// what the drawing looked like before vertex arrays: every vertex its own call
void drawFibresNaive(const MuscleEditor& editor) {
  for (const FibreRun& run : visibleFibres(editor)) {
    for (std::size_t k = 0; k < run.count; ++k) {
      const Point3 p = run.points[k];
      const Rgb pc = pointColour(run.role), sc = segmentColour(run.role);
      glColor3f(pc.r, pc.g, pc.b);
      glPointSize(3);
      glBegin(GL_POINTS);
      glVertex3f(float(p.x), float(p.y), float(p.z));
      glEnd();
      glColor3f(sc.r, sc.g, sc.b);
      if (k + 1 < run.count) {
        const Point3 q = run.points[k + 1];
        glBegin(GL_LINES);
        glVertex3f(float(p.x), float(p.y), float(p.z));
        glVertex3f(float(q.x), float(q.y), float(q.z));
        glEnd();
      }
    }
  }
}

Camera& camera() {
  static Camera cam;
  return cam;
}

void drawFrame(const MuscleEditor& editor, bool naive) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  camera().applyView();
  const ScenePass pass;
  if (naive)
    drawFibresNaive(editor);
  else
    drawFibres(visibleFibres(editor));
  glFinish();
}

std::vector<unsigned char> readPixels() {
  std::vector<unsigned char> pixels(std::size_t(kWidth) * kHeight * 4);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// one fibre of 20 thousand points winding round the view centre: longer than one chunk
std::unique_ptr<MuscleEditor> makeLongFibre() {
  Muscle m;
  m.heads.push_back(newHead(m));
  Fibre& fibre = m.heads[0].layers[0].fibres[0];
  for (int k = 0; k < 20000; ++k) {
    const double t = k / 20000.0, a = 40 * t;
    fibre.push_back({80 * t * std::cos(a), 30 * t, 80 * t * std::sin(a)});
  }
  auto editor = std::make_unique<MuscleEditor>();
  editor->takeMuscle(std::move(m));
  return editor;
}

std::size_t differingPixels(const MuscleEditor& editor) {
  drawFrame(editor, true);
  const auto naive = readPixels();
  drawFrame(editor, false);
  const auto arrays = readPixels();
  std::size_t differ = 0;
  for (std::size_t i = 0; i < naive.size(); i += 4)
    if (naive[i] != arrays[i] || naive[i + 1] != arrays[i + 1] || naive[i + 2] != arrays[i + 2])
      ++differ;
  return differ;
}

std::map<int, std::unique_ptr<MuscleEditor>>& muscles() {
  static std::map<int, std::unique_ptr<MuscleEditor>> m;
  return m;
}

void BM_Frame(benchmark::State& state, bool naive) {
  const int points = int(state.range(0));
  const MuscleEditor& editor = *muscles().at(points);
  for (auto _ : state) drawFrame(editor, naive);
  state.counters["points"] = points;
}

// a frame in which only the stylus moves: the kept pictures of the grid and the fibres
// put back, the marker drawn between them (the window's frame). 0 points: the empty scene
// overLast: drawn over the last frame, as the window draws it when its back buffer keeps
// the frame shown: the scene put back only where the marker was and is
void BM_StylusOnlyFrame(benchmark::State& state, bool overLast) {
  const int points = int(state.range(0));
  static MuscleEditor empty;
  if (empty.headCount() == 0) empty.addHead();
  const MuscleEditor& editor = points == 0 ? empty : *muscles().at(points);
  ScenePicture picture;
  unsigned grid = 0;
  StylusMarks marks{};
  marks.tip = {10, 20, 30};
  marks.groundPoint = {10, 0, 30};
  const std::vector<PixelRect> nothingElse;
  picture.draw(camera(), grid, {}, &editor, marks, kWidth, kHeight);  // the pictures are made
  int k = 0;
  for (auto _ : state) {
    marks.tip.x = marks.groundPoint.x = 10 + (++k % 20);
    picture.draw(camera(), grid, {}, &editor, marks, kWidth, kHeight, false,
                 overLast ? &nothingElse : nullptr);
    glFinish();
  }
  if (picture.lastMade() != ScenePicture::Made::reused) state.SkipWithError("pictures not kept");
  state.counters["points"] = points;
}

// a frame of a drag: the view turns a little every frame, so nothing kept can be reused;
// a muscle above the drag budget is drawn thinned, the current layer whole
void BM_DragFrame(benchmark::State& state) {
  const int points = int(state.range(0));
  const MuscleEditor& editor = *muscles().at(points);
  ScenePicture picture;
  unsigned grid = 0;
  StylusMarks marks{};
  marks.tip = {10, 20, 30};
  marks.groundPoint = {10, 0, 30};
  const Camera home = camera();
  Camera turning = home;
  for (auto _ : state) {
    turning.orbit(0.002, 0.001);
    picture.draw(turning, grid, {}, &editor, marks, kWidth, kHeight, true);
    glFinish();
  }
  if (picture.lastMade() != ScenePicture::Made::moving) state.SkipWithError("not a drag frame");
  state.counters["points"] = points;
}

// its floor: the same vertices and segments (the drag's detail in this view) drawn with
// code of its own from vertex buffers made beforehand, in one draw, with nothing else in
// the frame; the current fibre's points as well
void BM_DragFloor(benchmark::State& state) {
  const int points = int(state.range(0));
  const std::vector<FibreRun> visible = visibleFibres(*muscles().at(points));
  DragLimits limits;
  limits.layerTolerance = layerTolerance(layerReach(visible), camera(), kHeight);
  const DragDetail d = dragDetail(visible, limits);
  std::vector<float> xyz, rgb;
  std::vector<unsigned> lines, dots;
  const auto add = [&](Point3 p, Rgb c) {
    xyz.insert(xyz.end(), {float(p.x), float(p.y), float(p.z)});
    rgb.insert(rgb.end(), {c.r, c.g, c.b});
    return unsigned(xyz.size() / 3 - 1);
  };
  for (const FibreRun& run : d.runs)
    for (std::size_t k = 0; k < run.count; ++k) {
      const unsigned i = add(run.points[k], segmentColour(run.role));
      if (k > 0) lines.insert(lines.end(), {i - 1, i});
      if (run.role == FibreRole::currentFibre)
        dots.push_back(add(run.points[k], pointColour(run.role)));
    }
  GLuint buffers[4];
  glGenBuffers(4, buffers);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(xyz.size() * 4), xyz.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(rgb.size() * 4), rgb.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(lines.size() * 4), lines.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[3]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(dots.size() * 4), dots.data(), GL_STATIC_DRAW);
  Camera turning = camera();
  glEnable(GL_DEPTH_TEST);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glVertexPointer(3, GL_FLOAT, 0, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
  glColorPointer(3, GL_FLOAT, 0, nullptr);
  for (auto _ : state) {
    turning.orbit(0.002, 0.001);
    turning.applyView();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
    glDrawElements(GL_LINES, GLsizei(lines.size()), GL_UNSIGNED_INT, nullptr);
    glPointSize(3);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[3]);
    glDrawElements(GL_POINTS, GLsizei(dots.size()), GL_UNSIGNED_INT, nullptr);
    glFinish();
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDeleteBuffers(4, buffers);
  state.counters["points"] = points;
  state.counters["drawn"] = double(xyz.size() / 3);
}
}  // namespace

int main(int argc, char** argv) {
  // without a display the bench brings its own
  std::optional<XvfbServer> xvfb;
  if (!std::getenv("DISPLAY")) {
    xvfb.emplace();
    setenv("DISPLAY", xvfb->display().c_str(), 1);
  }
  int glutArgc = 1;
  glutInit(&glutArgc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
  glutInitWindowSize(kWidth, kHeight);
  const int window = glutCreateWindow("scene bench");
  glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
  glEnable(GL_DEPTH_TEST);
  glViewport(0, 0, kWidth, kHeight);
  camera().setLookAt(layout::kHomeEyeOffset, {0, 0, 0}, layout::kHomeUp);
  camera().setAspect(double(kWidth) / kHeight);
  camera().setClipping(0.001, 1000.0);

  bool samePicture = true;
  for (int points : {10000, 100000, 1000000}) {
    muscles()[points] = makeMuscle(points);
    // with the application's near plane (0.001) the depth buffer holds one value per few
    // millimetres, so touching points and segments tie and the first drawn wins: a strip
    // drawn after its points wins some ties that the naive order gives to a point. a
    // deeper near plane shows what is left once the ties are gone.
    for (double nearPlane : {0.001, 10.0}) {
      camera().setClipping(nearPlane, 1000.0);
      const std::size_t differ = differingPixels(*muscles()[points]);
      std::printf("%d points, near plane %g: %zu of %d pixels differ from the naive drawing\n",
                  points, nearPlane, differ, kWidth * kHeight);
      if (nearPlane > 1) samePicture = samePicture && differ * 1000 < std::size_t(kWidth) * kHeight;
    }
    camera().setClipping(0.001, 1000.0);
    benchmark::RegisterBenchmark(("naive/" + std::to_string(points)).c_str(), BM_Frame, true)
        ->Arg(points)
        ->MeasureProcessCPUTime()
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("arrays/" + std::to_string(points)).c_str(), BM_Frame, false)
        ->Arg(points)
        ->MeasureProcessCPUTime()
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
  for (int points : {0, 100000, 1000000})
    benchmark::RegisterBenchmark(("stylus-only/" + std::to_string(points)).c_str(),
                                 BM_StylusOnlyFrame, false)
        ->Arg(points)
        ->MeasureProcessCPUTime()
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  for (int points : {0, 1000000})
    benchmark::RegisterBenchmark(("stylus-over-last/" + std::to_string(points)).c_str(),
                                 BM_StylusOnlyFrame, true)
        ->Arg(points)
        ->MeasureProcessCPUTime()
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  for (int points : {100000, 1000000}) {
    benchmark::RegisterBenchmark(("drag/" + std::to_string(points)).c_str(), BM_DragFrame)
        ->Arg(points)
        ->MeasureProcessCPUTime()
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("drag-floor/" + std::to_string(points)).c_str(), BM_DragFloor)
        ->Arg(points)
        ->MeasureProcessCPUTime()
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
  camera().setClipping(10.0, 1000.0);
  const std::size_t longDiffer = differingPixels(*makeLongFibre());
  std::printf("one fibre of 20000 points, near plane 10: %zu pixels differ\n", longDiffer);
  samePicture = samePicture && longDiffer * 1000 < std::size_t(kWidth) * kHeight;
  camera().setClipping(0.001, 1000.0);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // let go of the display before its server goes
  glutDestroyWindow(window);
  glutExit();
  xvfb.reset();
  return samePicture ? 0 : 1;
}
