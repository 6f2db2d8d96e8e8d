// the kept scene pictures against drawing everything again, pixel for pixel: a stylus
// move, a point added to the current fibre, a change of layer. GL under a private Xvfb.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "model/capture/capture.h"
#include "render/scene_gl.h"
#include "render/scene_picture_gl.h"
#include "tests/support/gl_window.h"

namespace {
constexpr int W = 640, H = 480;

// two heads of curved fibres over the grid, crossing in the picture; the current fibre
// in the middle of the drawing order
std::unique_ptr<MuscleEditor> muscle() {
  Muscle m;
  for (int h = 0; h < 2; ++h) {
    m.heads.push_back(newHead(m));
    Head& head = m.heads.back();
    for (int l = 0; l < 3; ++l) {
      if (l > 0) head.layers.push_back(newLayer(m));
      std::vector<Fibre>& fibres = head.layers.back().fibres;
      for (int f = 0; f < 12; ++f) {
        if (f > 0) fibres.emplace_back();
        const double a = 6.283185307 * (f + 0.37 * l) / 12 + h;
        for (int k = 0; k < 30; ++k) {
          const double t = k / 29.0, r = 20 + 70 * t;
          fibres.back().push_back(
              {r * std::cos(a + t), 10 * l + 30 * std::sin(3 * t) + 5 * h, r * std::sin(a + t)});
        }
      }
    }
  }
  auto editor = std::make_unique<MuscleEditor>();
  editor->takeMuscle(std::move(m));
  editor->selectHead(0);
  editor->selectLayer(1);
  editor->selectFibre(4);
  return editor;
}

struct PictureTest : ::testing::Test {
  GlWindow gl{W, H};
  Camera camera;
  unsigned gridList = 0;
  Point3 centre;
  std::unique_ptr<MuscleEditor> editor = muscle();
  ScenePicture picture;

  void SetUp() override {
    ASSERT_TRUE(gl.ok());
    camera.setLookAt({120, 90, 140}, {0, 10, 0}, {0, 1, 0});
    camera.setAspect(double(W) / H);
    camera.setClipping(0.001, 1000.0);
  }

  StylusMarks marks(Point3 tip) {
    // the marker among the fibres, partly behind some of them
    const float arm[3] = {float(tip.x), float(-tip.z), float(tip.y)};
    stylus.applySample(SampleTip::fresh, arm, 0, *editor);
    return stylusMarks(*editor, stylus.tipPosition(), centre, true);
  }
  std::vector<unsigned char> pixels() { return gl.pixels(); }
  std::vector<unsigned char> everything(const StylusMarks& m) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    camera.applyView();
    {
      const ScenePass pass;  // as the window draws its scene
      drawGrid(gridList, centre);
      drawStylus(m);
      drawFibres(visibleFibres(*editor));
    }
    return pixels();
  }
  std::vector<unsigned char> kept(const StylusMarks& m, bool moving = false) {
    picture.draw(camera, gridList, centre, editor.get(), m, W, H, moving);
    std::vector<unsigned char> shown = pixels();
    picture.catchUp(camera, *editor, W, H);  // as the window does once the frame is shown
    return shown;
  }
  static int differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    return GlWindow::differing(a, b);
  }
  Capture stylus;
};

// with the application's near plane (0.001 mm) the depth buffer ties a point with the
// segments that meet it and fibres with each other; everything drawn again lets the
// fibre drawn first win a tie, while a point added into the kept picture is drawn after
// all of them. a near plane at 10 mm, where nothing ties, shows the pictures the same.
TEST_F(PictureTest, KeptPicturesMatchDrawingEverythingAgain) {
  if (!gl.hasStencil()) GTEST_SKIP() << "no stencil buffer on this display";

  for (double nearPlane : {10.0, 0.001}) {
    SCOPED_TRACE(nearPlane);
    camera.setClipping(nearPlane, 1000.0);
    camera.setLookAt({120, 90, 140}, {0, 10, 0}, {0, 1, 0});
    editor = muscle();
    const int ties = nearPlane < 1 ? 20 : 0;  // pixels a tie may give to another fibre

    StylusMarks m = marks({30, 15, 20});
    std::vector<unsigned char> want = everything(m);
    EXPECT_EQ(differing(kept(m), want), 0);
    EXPECT_EQ(picture.lastMade(), ScenePicture::Made::everything);

    // the stylus moves among the fibres: the pictures are reused
    m = marks({-25, 12, 35});
    want = everything(m);
    EXPECT_EQ(differing(kept(m), want), 0);
    EXPECT_EQ(picture.lastMade(), ScenePicture::Made::reused);

    // points appended to the current fibre: drawn into the kept picture
    for (Point3 p : {Point3{10, 40, 10}, Point3{-40, 30, 5}}) {
      editor->addPoint(p);
      m = marks(p);  // the stylus is where the point was taken
      want = everything(m);
      EXPECT_LE(differing(kept(m), want), ties);
      EXPECT_EQ(picture.lastMade(), ScenePicture::Made::appendedPoint);
    }

    // the stylus moves on: the fibres' picture holds those points now
    m = marks({-20, 25, 30});
    want = everything(m);
    EXPECT_LE(differing(kept(m), want), ties);
    EXPECT_EQ(picture.lastMade(), ScenePicture::Made::reused);

    // a point's frame not caught up after it: the next frame draws the fibres again
    editor->addPoint({5, 20, -30});
    picture.draw(camera, gridList, centre, editor.get(), m, W, H);
    EXPECT_EQ(picture.lastMade(), ScenePicture::Made::appendedPoint);
    want = everything(m);
    EXPECT_EQ(differing(kept(m), want), 0);
    EXPECT_EQ(picture.lastMade(), ScenePicture::Made::everything);

    // another layer is current: every fibre's colour may change
    editor->selectLayer(2);
    want = everything(m);
    EXPECT_EQ(differing(kept(m), want), 0);
    EXPECT_EQ(picture.lastMade(), ScenePicture::Made::everything);

    // the camera turns: everything again
    camera.setLookAt({-100, 120, 130}, {0, 10, 0}, {0, 1, 0});
    want = everything(m);
    EXPECT_EQ(differing(kept(m), want), 0);
    EXPECT_EQ(picture.lastMade(), ScenePicture::Made::everything);
  }
}
// while a drag moves the view a muscle within the drag budget looks as it does still,
// and the first still frame after the drag is the full picture again
TEST_F(PictureTest, FramesOfAMovingViewKeepASmallMuscleWhole) {
  if (!gl.hasStencil()) GTEST_SKIP() << "no stencil buffer on this display";
  StylusMarks m = marks({30, 15, 20});
  EXPECT_EQ(differing(kept(m), everything(m)), 0);
  for (Point3 eye : {Point3{110, 95, 150}, Point3{100, 100, 160}}) {
    camera.setLookAt(eye, {0, 10, 0}, {0, 1, 0});
    const std::vector<unsigned char> want = everything(m);
    EXPECT_EQ(differing(kept(m, true), want), 0);
    EXPECT_EQ(picture.lastMade(), ScenePicture::Made::moving);
  }
  const std::vector<unsigned char> want = everything(m);
  EXPECT_EQ(differing(kept(m), want), 0);
  EXPECT_EQ(picture.lastMade(), ScenePicture::Made::everything);
}
}  // namespace

namespace {
// scribbles over r in the back buffer, as an overlay item drawn over the last frame would
void scribble(PixelRect r) {
  glEnable(GL_SCISSOR_TEST);
  glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(0.9f, 0.9f, 0.9f, 1);
  glDisable(GL_SCISSOR_TEST);
}
}  // namespace

// a frame drawn over the last one (the back buffer kept it) puts the scene back only where
// the marker was and is, a new point lies, and the overlay changed: what it shows is what
// drawing everything again shows
TEST_F(PictureTest, FramesOverTheLastFrameMatchDrawingEverythingAgain) {
  if (!gl.hasStencil()) GTEST_SKIP() << "no stencil buffer on this display";
  camera.setClipping(10.0, 1000.0);            // no depth ties: every pixel must agree
  const PixelRect overlayed{20, 30, 260, 60};  // over fibres and grid
  struct Step {
    const char* what;
    Point3 before, after;
    bool appendPoint;
    std::vector<PixelRect> overlayChanged;
    ScenePicture::Made made;
  };
  const Step steps[] = {
      {"the marker moves", {30, 15, 20}, {-25, 12, 35}, false, {}, ScenePicture::Made::reused},
      {"the marker stays", {30, 15, 20}, {30, 15, 20}, false, {}, ScenePicture::Made::reused},
      {"the overlay changed",
       {30, 15, 20},
       {30, 15, 20},
       false,
       {overlayed},
       ScenePicture::Made::reused},
      {"a point where the marker was",
       {10, 40, 10},
       {10, 40, 10},
       true,
       {overlayed},
       ScenePicture::Made::appendedPoint},
      {"a point taken on the move",
       {-40, 30, 5},
       {10, 40, 10},
       true,
       {},
       ScenePicture::Made::appendedPoint},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    editor = muscle();
    picture.invalidate();
    kept(marks(s.before));  // the last frame, whole
    for (const PixelRect& r : s.overlayChanged) scribble(r);
    if (s.appendPoint) editor->addPoint(s.after);
    const StylusMarks m = marks(s.after);
    const std::optional<std::vector<PixelRect>> drawn =
        picture.draw(camera, gridList, centre, editor.get(), m, W, H, false, &s.overlayChanged);
    EXPECT_EQ(picture.lastMade(), s.made);
    ASSERT_TRUE(drawn.has_value()) << "drawn over the last frame";
    for (const PixelRect& r : s.overlayChanged) {
      bool inside = false;
      for (const PixelRect& d : *drawn) inside = inside || contains(d, r);
      EXPECT_TRUE(inside) << "the overlay's rectangle is drawn again";
    }
    const std::vector<unsigned char> shown = pixels();
    EXPECT_EQ(differing(shown, everything(m)), 0);
  }

  // once a point went into the fibres' picture the back buffer holds that picture, not the
  // frame: the next frame is whole
  editor = muscle();
  picture.invalidate();
  kept(marks({30, 15, 20}));
  editor->addPoint({10, 40, 10});
  kept(marks({10, 40, 10}));
  const std::vector<PixelRect> none;
  EXPECT_FALSE(picture.draw(camera, gridList, centre, editor.get(), marks({12, 40, 10}), W, H,
                            false, &none));
  // and so is a frame of a moving view
  EXPECT_FALSE(
      picture.draw(camera, gridList, centre, editor.get(), marks({12, 40, 10}), W, H, true, &none));
}
