// F on a layer that holds fibres: the warning first, the landmarks compared after the
// third point, and Escape putting the frame back
#include "app/frame_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "app/idle.h"
#include "app/keyboard.h"
#include "model/operator_messages.h"
#include "tests/support/log_capture.h"
#include "tests/support/offline_ui.h"

namespace {
struct FrameEntryTest : OfflineUiTest {
  LogCapture log;
  FrameEntryTest() {
    editor().setMuscleName("m");
    editor().addHead();
    editor().setHeadName("h");
    ui.mode = Normal;
  }
  // a press of button 1 with the tip at p (model axes), then the window's tick
  void press(Point3 p) {
    const float tip[3] = {float(p.x), float(-p.z), float(p.y)};  // arm axes
    capture().applySample(SampleTip::fresh, tip, 1, editor());
    capture().applySample(SampleTip::fresh, tip, 0, editor());
    idleStep(ui);
  }
  void frame(const ReferencePoints& r) {
    onKey(ui, 'f');
    for (const Point3& p : r) press(p);
  }
  std::string told() {
    std::string all;
    for (const OperatorMessage& m : operatorMessagesSince(0)) all += m.text + "\n";
    return all;
  }
};

const ReferencePoints kLandmarks = {Point3{310, 0, 0}, Point3{300, 0, 0}, Point3{300, 0, 10}};

TEST_F(FrameEntryTest, AFrameOnAnEmptyLayerIsConfirmed) {
  clearOperatorMessages();
  frame(kLandmarks);
  EXPECT_EQ(capture().referencePointIndex(), -1);
  EXPECT_EQ(told(), "Layer 1 reference frame set.\n");
  EXPECT_EQ(muscle().heads[0].layers[0].frame, kLandmarks);
}

TEST_F(FrameEntryTest, FibresAreWarnedAboutAndTheLandmarksCompared) {
  frame(kLandmarks);
  press({305, 5, 5});
  press({306, 5, 5});
  editor().addFibre();
  // the same three landmarks, the specimen moved 100 mm along x: spaced as before
  ReferencePoints moved = kLandmarks;
  for (Point3& p : moved) p = p + Point3{100, 0, 0.4};
  clearOperatorMessages();
  onKey(ui, 'f');
  EXPECT_EQ(told(),
            "Layer 1 holds 1 fibre, which the new frame places: touch the same 3 landmarks. "
            "Escape: no change.\n");
  for (const Point3& p : moved) press(p);
  EXPECT_EQ(told(),
            "Layer 1 reference frame set: the landmarks moved by 100.0 mm, spaced as before "
            "(0.0 mm).\n");
  EXPECT_EQ(operatorMessagesSince(0).back().kind, MessageKind::success);

  // other points: the spacing differs, a warning
  clearOperatorMessages();
  frame({Point3{0, 0, 0}, Point3{0, 0, 300}, Point3{0, 40, 300}});
  const std::string warned = told();
  EXPECT_EQ(warned.rfind("Layer 1 reference frame set: the landmarks moved by ", 0), 0u) << warned;
  EXPECT_NE(warned.find(" mm \u2014 not the same three points?\n"), std::string::npos) << warned;
  EXPECT_EQ(operatorMessagesSince(0).back().kind, MessageKind::error);
}

TEST_F(FrameEntryTest, EscapeLeavesTheFrameAsItWas) {
  frame(kLandmarks);
  press({305, 5, 5});
  onKey(ui, 'f');
  press({0, 0, 0});
  press({0, 0, 50});
  onKey(ui, 'F');  // a restart still goes back to the first frame
  press({5, 5, 5});
  onKey(ui, 27);
  EXPECT_EQ(ui.mode, Normal);
  EXPECT_EQ(capture().referencePointIndex(), -1);
  EXPECT_EQ(muscle().heads[0].layers[0].frame, kLandmarks);
  // the next press is a point again
  press({306, 5, 5});
  EXPECT_EQ(muscle().heads[0].layers[0].fibres[0].size(), 2u);
}
}  // namespace

// four landmarks: the first layer keeps them, a later layer's entry takes four touches and
// gets the fitted frame, its FRE and residuals told, and a landmark touched 2 mm off named
TEST_F(FrameEntryTest, LaterLayersGetTheFrameFittedToEveryLandmark) {
  capture().setLandmarkCount(4);
  const std::vector<Point3> landmarks = {{340, 0, 0}, {300, 0, 0}, {300, 0, 40}, {320, 35, 20}};
  onKey(ui, 'f');
  for (const Point3& p : landmarks) press(p);
  EXPECT_EQ(capture().referencePointIndex(), -1);
  EXPECT_EQ(capture().landmarkTemplate(editor()).size(), 4u);

  editor().addLayer();
  // the specimen moved 50 mm along z between the layers
  const Point3 shift{0, 0, 50};
  for (const bool offByTwo : {false, true}) {
    clearOperatorMessages();
    onKey(ui, 'f');
    for (std::size_t i = 0; i < landmarks.size(); ++i) {
      EXPECT_EQ(capture().referencePointIndex(), int(i));
      press(landmarks[i] + shift + (offByTwo && i == 3 ? Point3{2, 0, 0} : Point3{}));
    }
    EXPECT_EQ(capture().referencePointIndex(), -1);
    const std::string said = told();
    EXPECT_EQ(said.rfind("Layer 2 reference frame fitted to 4 landmarks: FRE ", 0), 0u) << said;
    EXPECT_EQ(said.find("landmark 4 lies 2.0 mm off") != std::string::npos, offByTwo) << said;
    if (!offByTwo) {
      // a landmark's place in the layer is where the first layer had it
      EXPECT_LT(length(editor().toReferenceFrame(landmarks[3] + shift) -
                       capture().landmarkTemplate(editor())[3]),
                1e-4);
    }
  }
}
