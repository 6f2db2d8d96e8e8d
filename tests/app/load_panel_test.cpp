// the load panel: it offers the muscle's newest recovery file, Ctrl+U clears the line,
// Tab completes the path, and a second Tab lists what fits
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "app/keyboard.h"
#include "model/operator_messages.h"
#include "tests/support/log_capture.h"
#include "tests/support/offline_ui.h"

namespace {
struct LoadPanelTest : OfflineUiTest {
  LogCapture log;
  void type(const std::string& keys) {
    for (unsigned char k : keys) onKey(ui, k);
  }
  LoadPanelTest() {
    editor().setMuscleName("calf");
    editor().addHead();
    ui.mode = Normal;
  }
};

TEST_F(LoadPanelTest, OffersTheNewestFileThenClearsAndCompletes) {
  mkdir("calf", 0755);
  type("r");
  EXPECT_EQ(ui.typedText, "calf/");  // the folder, while it holds no recovery file
  type("\x1b");
  writeFile("calf/recover1.raw", "");
  type("r");
  EXPECT_EQ(ui.typedText, "calf/recover1.raw");
  type("\x15");  // Ctrl+U
  EXPECT_EQ(ui.typedText, "");
  EXPECT_EQ(ui.mode, RecoveryFileEntry);

  writeFile("calf/recover2.raw", "");
  type("ca\t");
  EXPECT_EQ(ui.typedText, "calf/");
  type("\t");
  EXPECT_EQ(ui.typedText, "calf/recover");
  clearOperatorMessages();
  type("\t");  // nothing more to add: the names that fit are told
  EXPECT_EQ(ui.typedText, "calf/recover");
  const auto told = operatorMessagesSince(0);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].text, "recover1.raw  recover2.raw");
  type("2\t");
  EXPECT_EQ(ui.typedText, "calf/recover2.raw");
}

// in the name panels Tab is no completion: names are not paths
TEST_F(LoadPanelTest, TabCompletesOnlyPaths) {
  writeFile("calfskin", "");
  ui.mode = HeadNameEntry;
  ui.typedText.clear();
  type("calf\t");
  EXPECT_EQ(ui.typedText, "calf");
}
}  // namespace
