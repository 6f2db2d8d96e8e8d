// the view finds the muscle: the first point captured, a loaded file, and V for all of it
#include <gtest/gtest.h>

#include <cmath>

#include "app/actions.h"
#include "app/capture_feedback.h"
#include "app/keyboard.h"
#include "files/raw_file.h"
#include "tests/support/log_capture.h"
#include "tests/support/offline_ui.h"

namespace {
struct ViewTest : OfflineUiTest {
  LogCapture log;
  ViewTest() {
    editor().setMuscleName("m");
    editor().addHead();
    editor().setHeadName("h");
    ui.mode = Normal;
  }
  void press(Point3 p) {
    const float tip[3] = {float(p.x), float(-p.z), float(p.y)};  // arm axes
    const Capture::Counts before = capture().counts();
    capture().applySample(SampleTip::fresh, tip, 1, editor());
    capture().applySample(SampleTip::fresh, tip, 0, editor());
    noteCaptures(ui, before, std::chrono::steady_clock::now());
  }
  // every point lies inside the picture: within the camera's angles of the line of sight
  bool seesAll(const std::vector<Point3>& points) {
    const Camera& c = *ui.camera;
    const Point3 ahead = c.target - c.eye;
    const Point3 forward = ahead * (1 / length(ahead));
    for (const Point3& p : points) {
      const Point3 q = p - c.eye;
      const double along = dot(q, forward);
      if (along <= 0) return false;
      const double off = length(q - forward * along);
      if (off / along > std::tan(std::min(c.halfAngleX, c.halfAngleY) * 3.14159265 / 180))
        return false;
    }
    return true;
  }
};

TEST_F(ViewTest, TheFirstPointBringsTheViewToIt) {
  press({300, 20, -40});
  EXPECT_EQ(ui.viewCentre, (Point3{300, 20, -40}));
  EXPECT_EQ(ui.camera->target, (Point3{300, 20, -40}));
  press({350, 20, -40});  // later points leave the view where the operator put it
  EXPECT_EQ(ui.viewCentre, (Point3{300, 20, -40}));
}

TEST_F(ViewTest, VAndALoadShowTheWholeMuscle) {
  const std::vector<Point3> far = {{300, 0, 0}, {460, 40, 20}, {520, 10, -200}};
  for (const Point3& p : far) press(p);
  centreViewOn(ui, {});
  EXPECT_FALSE(seesAll(far));
  onKey(ui, 'v');
  EXPECT_TRUE(seesAll(far));
  EXPECT_EQ(ui.camera->target, (Point3{410, 20, -90}));
  // the camera alone moves: the export's origin and the grid stay where they were
  EXPECT_EQ(ui.viewCentre, (Point3{}));

  // a load brings the file's view centre, and the view fits the muscle around it
  ASSERT_TRUE(exportRaw(muscle(), "kept.raw", {5, 6, 7}));
  centreViewOn(ui, {});
  ASSERT_TRUE(loadPointFile(ui, "m/kept.raw"));
  viewLoadedMuscle(ui);
  EXPECT_TRUE(seesAll(far));
  EXPECT_EQ(ui.viewCentre, (Point3{5, 6, 7}));
}
}  // namespace
