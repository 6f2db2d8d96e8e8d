// deleting a head of half a 1 M point muscle and undoing it, beside its floor (the same
// head moved out of and back into a plain vector of heads) and beside one window frame of
// the empty scene (the kept pictures put back, the stylus between them), measured in the
// same run. the goal: the edit and its undo together within one such frame. needs an X
// display: DISPLAY, or an Xvfb it starts itself.
//   edit_gl_bench [--benchmark_filter=...]
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "model/edit/muscle_editor.h"
#include "render/camera.h"
#include "render/scene.h"
#include "render/scene_picture_gl.h"
#include "render/window_layout.h"
#include "tests/support/gui_session.h"

namespace {
constexpr int kWidth = 640, kHeight = 480;
constexpr int kPoints = 1000000, kPointsPerFibre = 50, kLayers = 6;

// two heads of half the points each, six layers, fibres of 50 points
std::unique_ptr<MuscleEditor> makeMuscle() {
  Muscle m;
  const int perLayer = kPoints / (2 * kLayers * kPointsPerFibre);
  for (unsigned h = 0; h < 2; ++h) {
    m.heads.push_back(newHead(m));
    for (unsigned l = 0; l < kLayers; ++l) {
      if (l > 0) m.heads[h].layers.push_back(newLayer(m));
      std::vector<Fibre>& layer = m.heads[h].layers[l].fibres;
      layer.resize(perLayer);
      for (int f = 0; f < perLayer; ++f)
        for (int k = 0; k < kPointsPerFibre; ++k)
          layer[std::size_t(f)].push_back({double(f), double(k), 1.0 * l});
    }
  }
  auto editor = std::make_unique<MuscleEditor>();
  editor->takeMuscle(std::move(m));
  return editor;
}

void BM_DeleteAndUndoHead(benchmark::State& state) {
  static std::unique_ptr<MuscleEditor> editor = makeMuscle();
  editor->selectHead(0);
  for (auto _ : state) {
    if (!editor->deleteCurrentHead().done || !editor->undo().done) state.SkipWithError("not done");
    benchmark::DoNotOptimize(editor->muscle().heads.data());
  }
  state.counters["points"] = kPoints;
}

// the least the same edit can do: the head's vector moved out of the muscle's heads and
// back in at the same place
void BM_DeleteAndUndoHeadFloor(benchmark::State& state) {
  static std::unique_ptr<MuscleEditor> editor = makeMuscle();
  std::vector<Head> heads = editor->muscle().heads;
  for (auto _ : state) {
    Head kept = std::move(heads.front());
    heads.erase(heads.begin());
    benchmark::DoNotOptimize(heads.data());
    heads.insert(heads.begin(), std::move(kept));
    benchmark::DoNotOptimize(heads.data());
  }
}

// the window's frame on the empty scene when only the stylus moves
void BM_EmptySceneFrame(benchmark::State& state) {
  auto editor = std::make_unique<MuscleEditor>();
  editor->addHead();
  Camera camera;
  camera.setLookAt(layout::kHomeEyeOffset, {0, 0, 0}, layout::kHomeUp);
  camera.setAspect(double(kWidth) / kHeight);
  camera.setClipping(layout::kNearDistance, layout::kFarDistance);
  ScenePicture picture;
  unsigned grid = 0;
  StylusMarks marks{};
  marks.tip = {10, 20, 30};
  marks.groundPoint = {10, 0, 30};
  picture.draw(camera, grid, {}, editor.get(), marks, kWidth, kHeight);
  int k = 0;
  for (auto _ : state) {
    marks.tip.x = marks.groundPoint.x = 10 + (++k % 20);
    picture.draw(camera, grid, {}, editor.get(), marks, kWidth, kHeight);
    glFinish();
  }
}
}  // namespace

int main(int argc, char** argv) {
  std::optional<XvfbServer> xvfb;
  if (!std::getenv("DISPLAY")) {
    xvfb.emplace();
    setenv("DISPLAY", xvfb->display().c_str(), 1);
  }
  int glutArgc = 1;
  glutInit(&glutArgc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
  glutInitWindowSize(kWidth, kHeight);
  const int window = glutCreateWindow("edit bench");
  glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
  glViewport(0, 0, kWidth, kHeight);
  benchmark::RegisterBenchmark("empty scene frame", BM_EmptySceneFrame)
      ->MeasureProcessCPUTime()
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("delete and undo a head of 500k points/1M", BM_DeleteAndUndoHead)
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("floor: that head's vector out and back", BM_DeleteAndUndoHeadFloor)
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  glutDestroyWindow(window);
  glutExit();
  xvfb.reset();
  return 0;
}
