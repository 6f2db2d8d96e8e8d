// character keys in their two personalities, and the arrow keys
#include "app/keyboard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/offline_ui.h"

namespace {
constexpr int kLeft = 100, kUp = 101, kRight = 102, kDown = 103;

struct KeyboardTest : OfflineUiTest {
  void type(const std::string& keys) {
    for (unsigned char k : keys) onKey(ui, k);
  }
  void addPointHere() {
    const float tip[3] = {1, 2, 3};
    capture().applySample(SampleTip::fresh, tip, 1, editor());
    capture().applySample(SampleTip::fresh, tip, 0, editor());
  }
};

TEST_F(KeyboardTest, TextPanelsTypeEveryKeyAndCommitOnlyWithText) {
  for (int mode : {MuscleNameEntry, HeadNameEntry, RecoveryFileEntry}) {
    SCOPED_TRACE(mode);
    ui.editor = offlineApp();
    if (mode != MuscleNameEntry) editor().addHead();
    ui.mode = mode;
    ui.typedText.clear();
    // backspace, enter and line feed on empty text: nothing, the panel stays open
    type("\b\r\n\b");
    EXPECT_EQ(ui.typedText, "");
    EXPECT_EQ(ui.mode, mode);
    // command letters are typed; control characters (tab, delete, the rest) never are;
    // Latin-1 letters from the window system become UTF-8, and Backspace takes them whole
    type("hHlLfFrRsScCeE\t\x7f\x01\x1f\xe9 \xb5");
    EXPECT_EQ(ui.typedText, "hHlLfFrRsScCeE\xC3\xA9 \xC2\xB5");
    type("\b\b");
    EXPECT_EQ(ui.typedText, "hHlLfFrRsScCeE\xC3\xA9");
    type("\b");
    EXPECT_EQ(ui.typedText, "hHlLfFrRsScCeE");
    EXPECT_EQ(ui.mode, mode);
    EXPECT_EQ(editor().headCount(), mode == MuscleNameEntry ? 0u : 1u);
    EXPECT_EQ(editor().layerCount(0), mode == MuscleNameEntry ? 0u : 1u);
  }
}

// Escape leaves the head-name panel without the head it was naming and the recovery-file
// panel without loading; the muscle name at start-up has no way back
TEST_F(KeyboardTest, EscapeCancelsTheHeadAndTheLoadButNotTheMuscleName) {
  type("ab\x1b");
  EXPECT_EQ(ui.mode, MuscleNameEntry);
  EXPECT_EQ(ui.typedText, "ab");
  type("\r");
  editor().addHead();
  editor().setHeadName("first");
  addPointHere();
  ui.mode = Normal;
  type("h");
  ASSERT_EQ(ui.mode, HeadNameEntry);
  ASSERT_EQ(editor().headCount(), 2u);
  type("second\x1b");
  EXPECT_EQ(ui.mode, Normal);
  EXPECT_EQ(ui.typedText, "");
  ASSERT_EQ(editor().headCount(), 1u);
  EXPECT_EQ(muscle().heads[0].name, "first");
  EXPECT_EQ(editor().currentHead(), 0u);
  type("r");
  ASSERT_EQ(ui.mode, RecoveryFileEntry);
  type("\x1b");
  EXPECT_EQ(ui.mode, Normal);
  EXPECT_EQ(editor().headCount(), 1u);
  EXPECT_EQ(muscle().heads[0].layers[0].fibres[0].size(), 1u);
}

TEST_F(KeyboardTest, EnterCommitsTheNames) {
  type("biceps\r");
  EXPECT_EQ(ui.mode, Normal);
  EXPECT_EQ(editor().muscleName(), "biceps");
  editor().addHead();
  ui.mode = HeadNameEntry;
  ui.typedText.clear();
  type("long\n");
  EXPECT_EQ(ui.mode, Normal);
  EXPECT_EQ(muscle().heads[0].name, "long");
}

TEST_F(KeyboardTest, CommandKeysSwitchModes) {
  struct Case {
    unsigned char key;
    int fromMode, fromIndex;
    int toMode, toIndex;
    unsigned heads;
  };
  const Case cases[] = {
      {'h', Normal, -1, HeadNameEntry, -1, 2},
      {'H', Normal, -1, HeadNameEntry, -1, 2},
      {'f', Normal, -1, ReferenceFrameEntry, 0, 1},
      {'F', ReferenceFrameEntry, 2, ReferenceFrameEntry, 0, 1},  // restarts at point 1
      {'r', Normal, -1, RecoveryFileEntry, -1, 1},
      // leaving the reference-frame panel keeps the index: the arm still records
      {'h', ReferenceFrameEntry, 1, HeadNameEntry, 1, 2},
      {'R', ReferenceFrameEntry, 2, RecoveryFileEntry, 2, 1},
      {'x', Normal, -1, Normal, -1, 1},
      {'q', ReferenceFrameEntry, 1, ReferenceFrameEntry, 1, 1},
      {'\r', Normal, -1, Normal, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, char(c.key)) + " in mode " + std::to_string(c.fromMode));
    ui.editor = offlineApp();
    ui.capture = Capture();
    editor().addHead();
    ui.mode = c.fromMode;
    reachFrameEntryPoint(ui, c.fromIndex);
    ui.typedText = "left over";
    onKey(ui, c.key);
    EXPECT_EQ(ui.mode, c.toMode);
    EXPECT_EQ(capture().referencePointIndex(), c.toIndex);
    EXPECT_EQ(editor().headCount(), c.heads);
    if (c.toMode == HeadNameEntry) {
      EXPECT_EQ(ui.typedText, "");
      EXPECT_EQ(editor().currentHead(), 1u);
    }
    if (c.toMode == RecoveryFileEntry) {
      EXPECT_EQ(ui.typedText, "");  // no muscle folder, no recovery file to offer
    }
  }
}

TEST_F(KeyboardTest, EditingKeysInCommandModes) {
  for (int mode : {Normal, ReferenceFrameEntry}) {
    SCOPED_TRACE(mode);
    ui.editor = offlineApp();
    editor().addHead();
    ui.mode = mode;
    addPointHere();
    addPointHere();
    onKey(ui, 8);
    EXPECT_EQ(muscle().heads[0].layers[0].fibres[0].size(), 1u);
    onKey(ui, 'L');
    EXPECT_EQ(editor().layerCount(0), 2u);
    EXPECT_EQ(editor().fibreCount(0, 0), 2u);  // the fibre with a point was finished
    onKey(ui, 'l');
    EXPECT_EQ(editor().layerCount(0), 3u);
    EXPECT_EQ(editor().fibreCount(0, 1), 1u);  // an empty fibre is not
    EXPECT_EQ(ui.mode, mode);
  }
}

TEST_F(KeyboardTest, TabCyclesHeadsToTheirLastLayerAndFibre) {
  ui.mode = Normal;
  editor().addHead();
  editor().addLayer();
  editor().addFibre();
  editor().addHead();
  editor().addHead();
  ASSERT_EQ(editor().currentHead(), 2u);
  onKey(ui, 9);
  EXPECT_EQ(editor().currentHead(), 0u);
  EXPECT_EQ(editor().currentLayer(), 1u);
  EXPECT_EQ(editor().currentFibre(), 1u);
  onKey(ui, 9);
  EXPECT_EQ(editor().currentHead(), 1u);
  EXPECT_EQ(editor().currentLayer(), 0u);
}

TEST_F(KeyboardTest, ArrowsCycleFibresAndLayersInEveryMode) {
  for (int mode :
       {Normal, MuscleNameEntry, HeadNameEntry, ReferenceFrameEntry, RecoveryFileEntry}) {
    SCOPED_TRACE(mode);
    ui.editor = offlineApp();
    ui.mode = mode;
    editor().addHead();
    for (int i = 0; i < 3; ++i) editor().addFibre();
    editor().selectFibre(0);
    onSpecialKey(ui, kLeft);
    EXPECT_EQ(editor().currentFibre(), 3u);
    onSpecialKey(ui, kRight);
    EXPECT_EQ(editor().currentFibre(), 0u);
    onSpecialKey(ui, kRight);
    EXPECT_EQ(editor().currentFibre(), 1u);
    EXPECT_EQ(editor().fibreCount(0, 0), 4u);  // no fibre was finished by moving

    // up from layer 0 of two goes to layer 1; the left fibre held a point, so its layer
    // gains an empty fibre at the end
    editor().addLayer();
    editor().selectLayer(0);
    addPointHere();
    const unsigned fibres = editor().fibreCount(0, 0);
    onSpecialKey(ui, kUp);
    EXPECT_EQ(editor().currentLayer(), 1u);
    EXPECT_EQ(editor().fibreCount(0, 0), fibres + 1);
    onSpecialKey(ui, kDown);
    EXPECT_EQ(editor().currentLayer(), 0u);
    EXPECT_EQ(editor().currentFibre(), fibres);  // the new empty last fibre
    onSpecialKey(ui, 99);                        // not an arrow
    EXPECT_EQ(editor().currentLayer(), 0u);
  }
}

TEST_F(KeyboardTest, KeysNeedingAHeadDoNothingWithoutOne) {
  ui.mode = Normal;
  for (unsigned char key : {'\b', '\t', 'L', 'f'}) onKey(ui, key);
  for (int key : {kLeft, kUp, kRight, kDown}) onSpecialKey(ui, key);
  EXPECT_EQ(editor().headCount(), 0u);
  EXPECT_EQ(ui.mode, Normal);
  EXPECT_EQ(capture().referencePointIndex(), -1);
  EXPECT_EQ(editor().currentFibre(), 0u);
  EXPECT_EQ(editor().currentLayer(), 0u);

  // after loading a file without heads the selection may point past the end
  editor().addHead();
  editor().addFibre();
  editor().clearMuscle();
  onSpecialKey(ui, kRight);
  onSpecialKey(ui, kDown);
  EXPECT_EQ(editor().currentFibre(), 1u);
}

TEST_F(KeyboardTest, CRecentresOnTheRawTipWhateverTheCamera) {
  editor().addHead();
  editor().setReferencePoint(0, 0, 1, {5, 5, 5});  // a frame must not move the target
  ui.mode = Normal;
  const float tip[3] = {10, -30, 20};  // model (10, 20, 30)
  capture().applySample(SampleTip::fresh, tip, 0, editor());
  ui.camera->orbit(0.3, 0.1);
  ui.camera->pan(0.2, 0.2);
  ui.camera->zoom(40);
  onKey(ui, 'c');
  const Point3 want{10, 20, 30};
  EXPECT_EQ(ui.viewCentre, want);
  EXPECT_EQ(ui.camera->target, want);
  EXPECT_EQ(ui.camera->eye, (Point3{160, 170, 180}));
  EXPECT_EQ(ui.camera->up, (Point3{0, 1, 0}));
}
}  // namespace
