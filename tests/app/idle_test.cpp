// the idle tick: the first head, and the autosave that alternates between two files
#include "app/idle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/actions.h"
#include "tests/support/offline_ui.h"

namespace {
struct IdleTest : OfflineUiTest {
  void sample(int buttons) {
    const float tip[3] = {1, 2, 3};
    capture().applySample(SampleTip::fresh, tip, buttons, editor());
  }
  void finishFibre() {
    sample(2);
    sample(0);
  }
  // which recovery files exist now ("1", "2", "12" or ""); removes them for the next step
  std::string takeWritten() {
    std::string which;
    for (const char* n : {"1", "2"}) {
      const std::string path = dir.file("m/recover" + std::string(n) + ".raw");
      if (fileExists(path)) which += n;
      std::remove(path.c_str());
    }
    return which;
  }
};

TEST_F(IdleTest, CommittedMuscleNameLeadsToTheFirstHead) {
  idleStep(ui);  // the muscle-name panel is open: no head yet
  EXPECT_EQ(editor().headCount(), 0u);
  EXPECT_EQ(ui.mode, MuscleNameEntry);

  ui.typedText = "m";
  commitTextEntry(ui);
  ASSERT_EQ(ui.mode, Normal);
  idleStep(ui);
  EXPECT_EQ(ui.mode, HeadNameEntry);
  EXPECT_EQ(ui.typedText, "");
  ASSERT_EQ(editor().headCount(), 1u);
  EXPECT_EQ(editor().fibreCount(0, 0), 1u);
  idleStep(ui);  // the head-name panel is open: no second head
  EXPECT_EQ(editor().headCount(), 1u);
}

TEST_F(IdleTest, AutosaveAlternatesAndTheManualSaveLeavesItAlone) {
  editor().setMuscleName("m");
  editor().addHead();
  ui.mode = Normal;

  // points alone never autosave
  for (int i = 0; i < 3; ++i) {
    sample(1);
    sample(0);
    idleStep(ui);
  }
  EXPECT_EQ(takeWritten(), "");

  finishFibre();
  idleStep(ui);
  EXPECT_EQ(takeWritten(), "1");
  idleStep(ui);  // the flag was taken: nothing more
  EXPECT_EQ(takeWritten(), "");

  saveRecoveryFile(ui);
  EXPECT_EQ(takeWritten(), "1");
  finishFibre();
  idleStep(ui);
  EXPECT_EQ(takeWritten(), "2");
  saveRecoveryFile(ui);
  EXPECT_EQ(takeWritten(), "1");
  finishFibre();
  idleStep(ui);
  EXPECT_EQ(takeWritten(), "1");
}

TEST_F(IdleTest, FailedAutosaveStillFlipsTheAlternation) {
  writeFile(dir.file("blocked"), "a file where the muscle folder should be");
  editor().setMuscleName("blocked");
  editor().addHead();
  ui.mode = Normal;
  finishFibre();
  idleStep(ui);
  EXPECT_TRUE(ui.recovery.second);
  EXPECT_EQ(readFile(dir.file("blocked")), "a file where the muscle folder should be");

  editor().setMuscleName("m");
  finishFibre();
  idleStep(ui);
  EXPECT_EQ(takeWritten(), "2");
}

TEST_F(IdleTest, AutosaveHoldsTheWholeModel) {
  editor().setMuscleName("m");
  editor().addHead();
  editor().setHeadName("long");
  ui.mode = Normal;
  ui.viewCentre = {1, 2, 3};
  sample(1);
  sample(0);
  finishFibre();
  idleStep(ui);
  // arm tip (1, 2, 3) is the model point (1, 3, -2); the layer's frame is the identity
  EXPECT_EQ(readFile(dir.file("m/recover1.raw")),
            "1.000000\n2.000000\n3.000000\nm\n1\nlong\n1\n2\n"
            "10.000000\n0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n"
            "0.000000\n0.000000\n10.000000\n"
            "1\n1.000000\n3.000000\n-2.000000\n0\n");
}
}  // namespace
