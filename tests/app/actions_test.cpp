// the shared actions: exports and loads with their messages, and where the camera goes
#include "app/actions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/idle.h"
#include "tests/support/log_capture.h"
#include "tests/support/offline_ui.h"

namespace {
// An offline UI with a muscle named "m", one head and Normal mode; `logged` is the captured log
// text.
struct ActionsTest : OfflineUiTest {
  LogCapture log;
  const std::string& logged = log.text();
  ActionsTest() {
    ui.editor->setMuscleName("m");
    ui.editor->addHead();
    ui.mode = Normal;
  }
  // A plain file named "blocked" sits where the muscle's folder would go, so every write under
  // blocked/ fails with "Not a directory".
  void blockMuscleFolder() {
    writeFile(dir.file("blocked"), "x");
    editor().setMuscleName("blocked");
  }
  // The home pose around p: eye offset by {150, 150, 150}, y up.
  void expectCameraOn(Point3 p) {
    EXPECT_EQ(ui.camera->target, p);
    EXPECT_EQ(ui.camera->eye, (p + Point3{150, 150, 150}));
    EXPECT_EQ(ui.camera->up, (Point3{0, 1, 0}));
  }
};

TEST_F(ActionsTest, ExportAndSaveReportTheirOutcome) {
  exportScene(ui);
  saveRecoveryFile(ui);
  // the scene writer reports its own progress before the action's verdict, which names
  // the file
  EXPECT_NE(logged.find("Successfully exported PA to m/m - "), std::string::npos) << logged;
  EXPECT_NE(logged.find("Successfully exported RAW to m/recover1.raw.\n"), std::string::npos)
      << logged;
  EXPECT_EQ(logged.find("Could not"), std::string::npos) << logged;
  EXPECT_TRUE(fileExists(dir.file("m/recover1.raw")));
  EXPECT_FALSE(ui.recovery.second);

  log.clear();
  // From here on both the PA export and the RAW save are expected to fail.
  blockMuscleFolder();
  exportScene(ui);
  saveRecoveryFile(ui);
  // and a failure names the file and the reason
  EXPECT_NE(logged.find("Could not export PA to blocked/blocked - "), std::string::npos) << logged;
  EXPECT_NE(logged.find(".pa: Not a directory.\n"), std::string::npos) << logged;
  EXPECT_NE(logged.find("Could not export RAW to blocked/recover1.raw: Not a directory. The work "
                        "is not saved yet.\n"),
            std::string::npos)
      << logged;
  EXPECT_EQ(logged.find("Successfully"), std::string::npos) << logged;
  // Failed writes leave the mode and the muscle as they were.
  EXPECT_EQ(ui.mode, Normal);
  EXPECT_EQ(editor().headCount(), 1u);
}

TEST_F(ActionsTest, LoadReplacesTheModelAndAimsTheCameraAtTheFilesCentre) {
  editor().setHeadName("long");
  editor().addFibre();
  ui.viewCentre = {7, 8, 9};
  saveRecoveryFile(ui);

  // A fresh editor replaces the saved work, so the name, head and fibres checked below can only
  // come from the loaded file.
  ui.editor = offlineApp();
  ui.savedRevision = editor().muscleRevision();  // a fresh start: nothing to save before the load
  ui.viewCentre = {};
  log.clear();
  beginRecoveryImport(ui);
  ui.typedText = "m/recover1.raw";
  commitTextEntry(ui);
  EXPECT_EQ(logged, "Successfully loaded recovery file m/recover1.raw.\n");
  EXPECT_EQ(ui.mode, Normal);
  EXPECT_EQ(editor().muscleName(), "m");
  ASSERT_EQ(muscle().heads.size(), 1u);
  EXPECT_EQ(muscle().heads[0].name, "long");
  EXPECT_EQ(editor().fibreCount(0, 0), 2u);
  // The view centre saved with the file comes back, though it was reset before the load.
  EXPECT_EQ(ui.viewCentre, (Point3{7, 8, 9}));
  expectCameraOn({7, 8, 9});
}

TEST_F(ActionsTest, FailedLoadKeepsEverythingButReaimsTheCamera) {
  editor().setHeadName("long");
  ui.viewCentre = {4, 5, 6};
  // The orbit moves the camera off its home, so the check below shows the failed load re-aimed it.
  ui.camera->orbit(0.4, 0.2);
  beginRecoveryImport(ui);
  ui.typedText = "no/such.raw";
  commitTextEntry(ui);
  // the work on screen was saved before the load was tried
  EXPECT_EQ(logged,
            "Saved m/recover1.raw.\n"
            "Error loading recovery file no/such.raw: No such file or directory.\n");
  EXPECT_EQ(ui.mode, Normal);
  EXPECT_EQ(muscle().heads.at(0).name, "long");
  EXPECT_EQ(editor().muscleName(), "m");
  EXPECT_EQ(ui.viewCentre, (Point3{4, 5, 6}));
  expectCameraOn({4, 5, 6});
}

TEST_F(ActionsTest, LoadingAFileWithoutHeadsStartsANewHeadOnTheNextTick) {
  // A recovery file with no heads.
  writeFile(dir.file("empty.raw"), "0.000000\n0.000000\n0.000000\nm\n0\n");
  beginRecoveryImport(ui);
  ui.typedText = "empty.raw";
  commitTextEntry(ui);
  EXPECT_EQ(editor().headCount(), 0u);
  EXPECT_EQ(ui.mode, Normal);
  // The load itself adds no head; the next idle step adds one and asks for its name.
  idleStep(ui);
  EXPECT_EQ(ui.mode, HeadNameEntry);
  EXPECT_EQ(editor().headCount(), 1u);
}
}  // namespace
