// K in the window: the next press of the point button records the armed landmark, not a
// fibre point; K again moves on to the next name; Escape arms none; the idle step tells
// where the landmark went and that the line of action is there; a touched landmark is work
// a close saves
#include <gtest/gtest.h>

#include "app/actions.h"
#include "app/idle.h"
#include "app/keyboard.h"
#include "app/save_before_exit.h"
#include "files/landmark_file.h"
#include "model/operator_messages.h"
#include "tests/support/offline_ui.h"

namespace {
struct LandmarkKeysTest : OfflineUiTest {
  LandmarkKeysTest() {
    ui.mode = Normal;
    editor().addHead();
    clearOperatorMessages();
  }
  void pressAt(float x, float y, float z) {
    const float tip[3] = {x, y, z};
    capture().applySample(SampleTip::fresh, tip, 1, editor());
    capture().applySample(SampleTip::fresh, tip, 0, editor());
    idleStep(ui);
  }
  // the newest about landmarks (the save that follows a touch says its own)
  std::string lastMessage() {
    const auto all = operatorMessagesSince(0);
    for (auto m = all.rbegin(); m != all.rend(); ++m)
      if (m->topic == MessageTopic::landmark) return m->text;
    return "";
  }
};
}  // namespace

TEST_F(LandmarkKeysTest, KArmsTheOriginThenTheInsertionAndEscapeArmsNone) {
  onKey(ui, 'k');
  EXPECT_EQ(capture().armedLandmark(), "origin");
  pressAt(10, 0, 2);
  EXPECT_EQ(lastMessage(), "Landmark \"origin\" recorded at 10.0 0.0 2.0 mm (the arm's axes).");
  onKey(ui, 'K');
  EXPECT_EQ(capture().armedLandmark(), "insertion");
  pressAt(90, 0, 2);
  EXPECT_EQ(
      lastMessage(),
      "Landmark \"insertion\" recorded at 90.0 0.0 2.0 mm (the arm's axes); the line of action is "
      "origin "
      "to insertion.");
  EXPECT_TRUE(muscle().heads[0].layers[0].fibres[0].empty());  // no fibre point was taken
  // K steps through the names, so the origin can be touched again
  onKey(ui, 'K');
  EXPECT_EQ(capture().armedLandmark(), "landmark 1");
  onKey(ui, 'K');
  EXPECT_EQ(capture().armedLandmark(), "origin");
  onKey(ui, 27);
  EXPECT_TRUE(capture().armedLandmark().empty());
  pressAt(5, 5, 5);  // a fibre point again
  EXPECT_EQ(muscle().heads[0].layers[0].fibres[0].size(), 1u);
  EXPECT_EQ(editor().landmarks().size(), 2u);
}

TEST_F(LandmarkKeysTest, ATouchedLandmarkIsWorkTheCloseSaves) {
  ui.savedRevision = editor().muscleRevision();  // the head is on disk: nothing else to save
  onKey(ui, 'k');
  const float tip[3] = {10, 0, 2};
  capture().applySample(SampleTip::fresh, tip, 1,
                        editor());  // no idle step between: a close at once
  EXPECT_TRUE(hasUnsavedChanges(ui));
  ASSERT_TRUE(saveBeforeExit(ui));
  Landmarks saved;
  std::string reason;
  ASSERT_EQ(readLandmarkFile("recover1.landmarks.csv", saved, reason), LandmarkRead::read);
  EXPECT_EQ(saved, (Landmarks{{"origin", {10, 2, 0}}}));
}
