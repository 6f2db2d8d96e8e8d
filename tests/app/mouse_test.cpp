// the mouse callbacks on the application state: which click does what in which mode,
// and which held buttons turn a drag into which camera move
#include "app/mouse.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/log_capture.h"
#include "tests/support/offline_ui.h"

namespace {
constexpr int W = 640, H = 480;
constexpr int kLeft = 0, kMiddle = 1, kRight = 2, kDown = 0, kUp = 1;

struct MouseTest : OfflineUiTest {
  LogCapture log;
  const std::string& logged = log.text();
  MouseTest() {
    reshapeCamera(*ui.camera, W, H);
    editor().setMuscleName("m");
  }
  void twoHeadsInNormal() {
    editor().addHead();
    editor().addHead();  // head 1 current
    ui.mode = Normal;
  }
  void click(int x, int y) {
    onMouseButton(ui, kLeft, kDown, x, y, W, H);
    onMouseButton(ui, kLeft, kUp, x, y, W, H);
  }
};

// what a click may change, in one comparable line
std::string summary(const UiState& ui) {
  const MuscleEditor& editor = *ui.editor;
  std::string s =
      "mode " + std::to_string(ui.mode) + " heads " + std::to_string(editor.headCount());
  s += " current " + std::to_string(editor.currentHead());
  s += " layers " + std::to_string(editor.layerCount(editor.currentHead()));
  s += " flags";
  for (unsigned h = 0; h < editor.headCount(); ++h) s += editor.showsAllLayers(h) ? " 1" : " 0";
  s += " ref " + std::to_string(ui.capture.referencePointIndex()) + " text '" + ui.typedText + "'";
  return s;
}

TEST_F(MouseTest, LeftClicksInTheNormalMode) {
  const std::string none = "mode 0 heads 2 current 1 layers 1 flags 1 1 ref -1 text ''";
  const struct {
    int x, y;
    std::string after;
  } cases[] = {
      {350, 8, "mode 0 heads 2 current 1 layers 2 flags 1 1 ref -1 text ''"},  // Add Layer
      {320, 8, none},                                                          // strict bound
      {350, 16, none},
      {140, 20, "mode 0 heads 2 current 1 layers 1 flags 0 1 ref -1 text ''"},  // icon of head 0
      {100, 20, "mode 0 heads 2 current 0 layers 1 flags 1 1 ref -1 text ''"},  // tab of head 0
      {240, 20, "mode 0 heads 2 current 1 layers 1 flags 1 0 ref -1 text ''"},  // icon of head 1
      {300, 20, none},
      {410, 8, "mode 2 heads 3 current 2 layers 1 flags 1 1 1 ref -1 text ''"},  // Add Head
      {600, 8, "mode 4 heads 2 current 1 layers 1 flags 1 1 ref -1 text ''"},
      {200, 8, "mode 3 heads 2 current 1 layers 1 flags 1 1 ref 0 text ''"},  // reference frame
  };
  for (const auto& c : cases) {
    UiState fresh;
    fresh.editor = offlineApp();
    fresh.camera = std::make_unique<Camera>();
    fresh.editor->addHead();
    fresh.editor->addHead();
    fresh.mode = Normal;
    onMouseButton(fresh, kLeft, kDown, c.x, c.y, W, H);
    EXPECT_EQ(summary(fresh), c.after) << c.x << "," << c.y;
    EXPECT_TRUE(fresh.rotateDrag);  // set whatever the press hit
    EXPECT_EQ(fresh.lastMouseX, c.x);
    EXPECT_EQ(fresh.lastMouseY, c.y);
  }
}

TEST_F(MouseTest, ExportButtonWritesTheSceneAndReports) {
  twoHeadsInNormal();
  click(500, 8);
  EXPECT_NE(logged.find("Successfully exported PA to "), std::string::npos) << logged;
}

TEST_F(MouseTest, OkAreaCommitsOnlyNonEmptyText) {
  ui.mode = MuscleNameEntry;
  click(330, 270);
  EXPECT_EQ(ui.mode, MuscleNameEntry);  // empty text: the panel stays
  ui.typedText = "biceps";
  click(320, 270);  // on the strict edge
  click(330, 296);
  EXPECT_EQ(ui.mode, MuscleNameEntry);
  click(330, 270);
  EXPECT_EQ(ui.mode, Normal);
  EXPECT_EQ(editor().muscleName(), "biceps");
}

TEST_F(MouseTest, ModalPanelsKeepTheButtonsAndTabsInactive) {
  // the muscle-name panel of start-up, before any head
  ui.mode = MuscleNameEntry;
  click(410, 8);  // Add Head
  click(350, 8);  // Add Layer
  EXPECT_EQ(editor().headCount(), 0u);
  EXPECT_EQ(ui.mode, MuscleNameEntry);
  // the reference-frame panel takes no click at all
  editor().addHead();
  ui.mode = ReferenceFrameEntry;
  reachFrameEntryPoint(ui, 1);
  ui.typedText = "x";
  for (const auto& [x, y] : {std::pair{350, 8}, {140, 20}, {330, 270}}) click(x, y);
  EXPECT_EQ(editor().layerCount(0), 1u);
  EXPECT_TRUE(editor().showsAllLayers(0));
  EXPECT_EQ(ui.mode, ReferenceFrameEntry);
  EXPECT_EQ(ui.capture.referencePointIndex(), 1);
}

TEST_F(MouseTest, HeldButtonsChooseOneCameraMove) {
  enum Move { orbit, pan, zoom };
  const struct {
    std::vector<int> buttons;
    Move move;
  } cases[] = {
      {{kLeft, kRight}, orbit}, {{kRight, kLeft}, orbit}, {{kLeft, kMiddle}, orbit},
      {{kRight}, zoom},         {{kMiddle}, pan},         {{kMiddle, kRight}, pan},
  };
  for (const auto& c : cases) {
    ui.mode = Normal;
    *ui.camera = Camera();
    reshapeCamera(*ui.camera, W, H);
    Camera expected = *ui.camera;
    for (int b : c.buttons) onMouseButton(ui, b, kDown, 100, 100, W, H);
    EXPECT_FALSE(ui.viewMoving);        // a press alone keeps the full picture
    onMouseMotion(ui, 164, 148, W, H);  // a tenth of the width and of the height
    EXPECT_TRUE(ui.viewMoving);
    if (c.move == orbit) expected.orbit(0.1, 0.1);
    if (c.move == pan) expected.pan(0.1, 0.1);
    if (c.move == zoom) expected.zoom(20);
    EXPECT_EQ(ui.camera->eye, expected.eye) << c.buttons.size() << " " << c.move;
    EXPECT_EQ(ui.camera->target, expected.target) << c.move;
    EXPECT_EQ(ui.camera->up, expected.up) << c.move;
    EXPECT_EQ(ui.lastMouseX, 164);
    for (int b : c.buttons) onMouseButton(ui, b, kUp, 164, 148, W, H);
    EXPECT_FALSE(ui.rotateDrag || ui.panDrag || ui.zoomDrag);
    EXPECT_FALSE(ui.viewMoving);  // the frame after the release is the full picture
  }
}

TEST_F(MouseTest, DragsOutsideNormalAreIgnoredAndResumeFromTheLastPosition) {
  editor().addHead();
  ui.mode = HeadNameEntry;
  const Camera start = *ui.camera;
  onMouseButton(ui, kLeft, kDown, 10, 20, W, H);
  onMouseMotion(ui, 300, 300, W, H);
  EXPECT_EQ(ui.camera->eye, start.eye);
  EXPECT_FALSE(ui.viewMoving);
  EXPECT_EQ(ui.lastMouseX, 10);  // not moved while ignored
  EXPECT_EQ(ui.lastMouseY, 20);
  // the panel closes with the button still held: the next motion orbits from the press
  ui.mode = Normal;
  onMouseMotion(ui, 74, 68, W, H);
  Camera expected = start;
  expected.orbit(64.0 / W, 48.0 / H);
  EXPECT_EQ(ui.camera->eye, expected.eye);
  EXPECT_EQ(ui.lastMouseX, 74);
}

TEST_F(MouseTest, OtherButtonsOnlyRecordThePosition) {
  twoHeadsInNormal();
  onMouseButton(ui, 3, kDown, 350, 8, W, H);  // a wheel step over "Add Layer"
  EXPECT_EQ(ui.lastMouseX, 350);
  EXPECT_EQ(ui.lastMouseY, 8);
  EXPECT_FALSE(ui.rotateDrag || ui.panDrag || ui.zoomDrag);
  EXPECT_EQ(editor().layerCount(1), 1u);
}
}  // namespace
