// the kept scene pictures against drawing everything again, pixel for pixel: a stylus
// move, a point added to the current fibre, a change of layer. GL under a private Xvfb.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "model/digitizer_application.h"
#include "render/scene_gl.h"
#include "render/scene_picture_gl.h"
#include "tests/support/gui_session.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace {
constexpr int W = 640, H = 480;

// two heads of curved fibres over the grid, crossing in the picture; the current fibre
// in the middle of the drawing order
std::unique_ptr<DigitizerApplication> muscle() {
  auto app = std::make_unique<DigitizerApplication>();
  for (int h = 0; h < 2; ++h) {
    app->addHead();
    for (int l = 0; l < 3; ++l) {
      if (l > 0) app->addLayer();
      for (int f = 0; f < 12; ++f) {
        if (f > 0) app->addFibre();
        const double a = 6.283185307 * (f + 0.37 * l) / 12 + h;
        for (int k = 0; k < 30; ++k) {
          const double t = k / 29.0, r = 20 + 70 * t;
          app->appendStoredPoint(
              unsigned(h), unsigned(l), unsigned(f),
              {r * std::cos(a + t), 10 * l + 30 * std::sin(3 * t) + 5 * h, r * std::sin(a + t)});
        }
      }
    }
  }
  app->selectHead(0);
  app->selectLayer(1);
  app->selectFibre(4);
  return app;
}

struct PictureTest : ::testing::Test {
  XvfbServer x;
  Camera camera;
  unsigned gridList = 0;
  Point3 centre;
  std::unique_ptr<DigitizerApplication> app = muscle();
  ScenePicture picture;

  void SetUp() override {
#ifdef __SANITIZE_ADDRESS__
    // the GL driver keeps what it allocates until the process ends; ours is checked by
    // the tests that run without a window
    __lsan_disable();
#endif
    ASSERT_FALSE(x.display().empty());
    setenv("DISPLAY", x.display().c_str(), 1);
    int argc = 1;
    char name[] = "scene_picture_test";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
    glutInitWindowSize(W, H);
    window = glutCreateWindow("scene picture");
    glViewport(0, 0, W, H);
    glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    camera.setLookAt({120, 90, 140}, {0, 10, 0}, {0, 1, 0});
    camera.setAspect(double(W) / H);
    camera.setClipping(0.001, 1000.0);
  }

  // the window goes before its server does
  void TearDown() override {
    if (window > 0) glutDestroyWindow(window);
    glutExit();
#ifdef __SANITIZE_ADDRESS__
    __lsan_enable();
#endif
  }
  int window = 0;

  StylusMarks marks(Point3 tip) {
    // the marker among the fibres, partly behind some of them
    app->applySample(SampleTip::fresh,
                     std::vector<float>{float(tip.x), float(-tip.z), float(tip.y)}.data(), 0,
                     refPointIndex);
    return stylusMarks(*app, centre, true);
  }
  std::vector<unsigned char> pixels() {
    std::vector<unsigned char> p(size_t(W) * H * 4);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
  }
  std::vector<unsigned char> everything(const StylusMarks& m) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    camera.applyView();
    {
      const ScenePass pass;  // as the window draws its scene
      drawGrid(gridList, centre);
      drawStylus(m);
      drawFibres(visibleFibres(*app));
    }
    return pixels();
  }
  std::vector<unsigned char> kept(const StylusMarks& m, bool moving = false) {
    picture.draw(camera, gridList, centre, app.get(), m, W, H, moving);
    std::vector<unsigned char> shown = pixels();
    picture.catchUp(camera, *app, W, H);  // as the window does once the frame is shown
    return shown;
  }
  static int differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 4)
      if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++n;
    return n;
  }
  int refPointIndex = -1;
};

// with the application's near plane (0.001 mm) the depth buffer ties a point with the
// segments that meet it and fibres with each other; everything drawn again lets the
// fibre drawn first win a tie, while a point added into the kept picture is drawn after
// all of them. a near plane at 10 mm, where nothing ties, shows the pictures the same.
TEST_F(PictureTest, KeptPicturesMatchDrawingEverythingAgain) {
  GLint stencil = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  if (stencil == 0) GTEST_SKIP() << "no stencil buffer on this display";

  for (double nearPlane : {10.0, 0.001}) {
    SCOPED_TRACE(nearPlane);
    camera.setClipping(nearPlane, 1000.0);
    camera.setLookAt({120, 90, 140}, {0, 10, 0}, {0, 1, 0});
    app = muscle();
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
      app->addPoint(p);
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
    app->addPoint({5, 20, -30});
    picture.draw(camera, gridList, centre, app.get(), m, W, H);
    EXPECT_EQ(picture.lastMade(), ScenePicture::Made::appendedPoint);
    want = everything(m);
    EXPECT_EQ(differing(kept(m), want), 0);
    EXPECT_EQ(picture.lastMade(), ScenePicture::Made::everything);

    // another layer is current: every fibre's colour may change
    app->selectLayer(2);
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
  GLint stencil = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  if (stencil == 0) GTEST_SKIP() << "no stencil buffer on this display";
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
