// the editing keys on the window's state: each deletion, move, undo and redo is saved at
// once (the state before it stays in the other recovery file), a layer or head goes only
// at the second press, renames go through the name panels, and the key overlay takes the
// next key.
#include "app/edit_keys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/actions.h"
#include "app/edit_actions.h"
#include "app/keyboard.h"
#include "files/raw_file.h"
#include "model/log_message.h"
#include "model/operator_messages.h"
#include "tests/support/offline_ui.h"

namespace {
constexpr unsigned char kDelete = 127, kCtrlY = 25, kCtrlZ = 26;
constexpr int kUp = 101, kDown = 103, kF1 = 1;

struct EditKeysTest : OfflineUiTest {
  EditKeysTest() {
    setLogSink([](const char*) {});
    clearOperatorMessages();
    // muscle "m", head "A" with two layers of two finished fibres each
    editor().setMuscleName("m");
    editor().addHead();
    editor().setHeadName("A");
    for (int l = 0; l < 2; ++l) {
      if (l > 0) editor().addLayer();
      for (int f = 0; f < 2; ++f) {
        for (int k = 0; k < 3; ++k) editor().addPoint({double(f), double(k), double(l)});
        editor().addFibre();
      }
    }
    ui.mode = Normal;
    autosave(ui);  // recover1.raw
  }
  ~EditKeysTest() override { setLogSink(nullptr); }
  void key(unsigned char k, int modifiers = 0) { onKey(ui, k, modifiers); }
  // the model as a point file would hold it
  std::string bytes() {
    exportRaw(muscle(), "now.raw", ui.viewCentre);
    return readFile("m/now.raw");
  }
  std::string lastMessage() { return operatorMessagesSince(0).back().text; }
  std::size_t points() {
    std::size_t n = 0;
    for (const Layer& l : muscle().heads[0].layers)
      for (const Fibre& f : l.fibres) n += f.size();
    return n;
  }
};

TEST_F(EditKeysTest, EveryEditIsSavedAndTheStateBeforeStaysInTheOtherFile) {
  editor().selectFibre(0);
  editor().addPoint({9, 9, 9});  // unsaved: saved to recover2.raw before the deletion
  const std::string before = bytes();
  key(kDelete);
  EXPECT_EQ(points(), 9u);
  EXPECT_EQ(readFile("m/recover2.raw"), before);
  EXPECT_EQ(readFile("m/recover1.raw"), bytes());
  const std::string deleted = bytes();
  EXPECT_EQ(lastMessage(), "Deleted fibre 1 of layer 2 of head 1 (4 points). Ctrl+Z undoes it.");
  key(kCtrlZ, kCtrlKey);
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(readFile("m/recover2.raw"), before);
  EXPECT_EQ(readFile("m/recover1.raw"), deleted);
  EXPECT_EQ(lastMessage(),
            "Undid: deleted fibre 1 of layer 2 of head 1 (4 points). Ctrl+Y redoes it.");
  for (const int mods : {kCtrlKey, kCtrlKey | kShiftKey}) {
    key(mods == kCtrlKey ? kCtrlY : kCtrlZ, mods);  // Ctrl+Y, then Ctrl+Shift+Z
    EXPECT_EQ(bytes(), deleted);
    EXPECT_EQ(readFile(ui.saveStatus.lastPath), deleted);
    key(kCtrlZ, kCtrlKey);
    EXPECT_EQ(readFile(ui.saveStatus.lastPath), before);
  }
  onSpecialKey(ui, kUp, kCtrlKey);
  EXPECT_EQ(editor().currentLayer(), 0u);
  EXPECT_EQ(readFile(ui.saveStatus.lastPath), bytes());
  EXPECT_NE(bytes(), before);
  EXPECT_EQ(lastMessage(),
            "Moved fibre 1 of layer 2 of head 1 to fibre 3 of layer 1 of head 1. "
            "Ctrl+Z undoes it.");
  onSpecialKey(ui, kUp, kCtrlKey);  // no layer before the first: said, nothing saved
  EXPECT_EQ(lastMessage(), "Nothing moved: layer 1 is the first layer of head 1.");
}

TEST_F(EditKeysTest, ALayerOrHeadGoesOnlyAtTheSecondPressOfTheSameKeys) {
  const auto now = std::chrono::steady_clock::now();
  key(kDelete, kShiftKey);
  EXPECT_EQ(editor().layerCount(0), 2u);
  EXPECT_EQ(pendingDeletionPrompt(ui, now),
            "Press Shift+Delete again to delete layer 2 of head 1: 2 fibres, 6 points");
  onSpecialKey(ui, 112, kShiftKey);  // Shift on its own, as the window system reports it
  key(kDelete, kShiftKey);
  EXPECT_EQ(editor().layerCount(0), 1u);
  key(kCtrlZ, kCtrlKey);
  EXPECT_EQ(editor().layerCount(0), 2u);
  // another key in between, or a press after the time is up, starts again
  key(kDelete, kShiftKey);
  key(kDelete, kCtrlKey);
  EXPECT_EQ(lastMessage(), "Nothing deleted: the muscle keeps its last head.");
  key(kDelete, kShiftKey);
  onSpecialKey(ui, 100);
  key(kDelete, kShiftKey);
  EXPECT_EQ(editor().layerCount(0), 2u);
  ui.edit.pending.until = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  EXPECT_EQ(pendingDeletionPrompt(ui, std::chrono::steady_clock::now()), "");
  key(kDelete, kShiftKey);
  EXPECT_EQ(editor().layerCount(0), 2u);
  key(kDelete, kShiftKey);
  EXPECT_EQ(editor().layerCount(0), 1u);
  EXPECT_EQ(pendingDeletionPrompt(ui, std::chrono::steady_clock::now()), "");
  EXPECT_EQ(readFile(ui.saveStatus.lastPath), bytes());
  // a head: the same two presses
  editor().addHead();
  key(kDelete, kCtrlKey);
  EXPECT_EQ(editor().headCount(), 2u);
  key(kDelete, kCtrlKey);
  EXPECT_EQ(editor().headCount(), 1u);
  EXPECT_EQ(muscle().heads[0].name, "A");
}

TEST_F(EditKeysTest, RenamesGoThroughTheNamePanelPrefilled) {
  key('n');
  ASSERT_EQ(ui.mode, HeadNameEntry);
  EXPECT_EQ(ui.typedText, "A");
  for (unsigned char k : std::string("\bmedial\x1b")) key(k);
  EXPECT_EQ(ui.mode, Normal);
  EXPECT_EQ(muscle().heads[0].name, "A");  // Escape leaves it as it was
  EXPECT_EQ(editor().headCount(), 1u);
  key('N');
  for (unsigned char k : std::string("\bmedial\r")) key(k);
  EXPECT_EQ(muscle().heads[0].name, "medial");
  // the muscle: a refused name stays in the panel; later saves go to the new folder, the
  // old one keeps what it has
  key('m');
  ASSERT_EQ(ui.mode, MuscleNameEntry);
  EXPECT_EQ(ui.typedText, "m");
  for (unsigned char k : std::string("/x\r")) key(k);
  EXPECT_EQ(ui.mode, MuscleNameEntry);
  for (unsigned char k : std::string("\b\b\bcalf\r")) key(k);
  EXPECT_EQ(ui.mode, Normal);
  EXPECT_EQ(editor().muscleName(), "calf");
  // saved at once, into the new name's folder
  const std::string renamed = ui.saveStatus.lastPath;
  EXPECT_EQ(renamed.rfind("calf/recover", 0), 0u) << renamed;
  const std::string beforeDeletion = readFile(renamed);
  const std::string old = readFile("m/recover1.raw");
  editor().selectFibre(0);
  key(kDelete);
  // the deletion goes to the other file; the renamed muscle before it stays
  EXPECT_NE(ui.saveStatus.lastPath, renamed);
  EXPECT_EQ(ui.saveStatus.lastPath.rfind("calf/recover", 0), 0u);
  EXPECT_EQ(readFile(renamed), beforeDeletion);
  EXPECT_EQ(readFile("m/recover1.raw"), old);
  key(kCtrlZ, kCtrlKey);
  key(kCtrlZ, kCtrlKey);
  EXPECT_EQ(editor().muscleName(), "m");
}

TEST_F(EditKeysTest, LookingAroundAndRefusedKeysWriteNothing) {
  // moving about the muscle is not a change to it
  constexpr int kLeft = 100, kRight = 102;
  for (int k : {kLeft, kRight, kUp, kDown}) onSpecialKey(ui, k);
  key('\t');
  editor().setShowAllLayers(0, false);
  EXPECT_FALSE(hasUnsavedChanges(ui));
  // with a point not yet saved, keys that change nothing save nothing either: the other
  // recovery file keeps what it holds
  editor().selectLayer(0);
  editor().addPoint({7, 7, 7});
  const std::string last = ui.saveStatus.lastPath;
  key(kCtrlY, kCtrlKey);            // nothing to redo
  onSpecialKey(ui, kUp, kCtrlKey);  // layer 1 is the first: nothing moved
  key(kDelete, kShiftKey);          // a question, not yet a deletion
  EXPECT_EQ(ui.saveStatus.lastPath, last);
  EXPECT_FALSE(fileExists("m/recover2.raw"));
  EXPECT_TRUE(hasUnsavedChanges(ui));
}

// the question of a layer's deletion is shown as long as it can be answered and goes
// with the next key
TEST_F(EditKeysTest, ADeletionsQuestionLastsItsTimeAndGoesWithTheNextKey) {
  const auto asking = [] {
    for (const OperatorMessage& m : operatorMessagesSince(0))
      if (m.text.rfind("Press Shift+Delete again", 0) == 0) return true;
    return false;
  };
  key(kDelete, kShiftKey);
  ASSERT_TRUE(asking());
  EXPECT_EQ(operatorMessagesSince(0).back().shownFor, kConfirmDeletionFor);
  onSpecialKey(ui, kF1);
  EXPECT_FALSE(asking());
  key(kDelete, kShiftKey);  // closes the key overlay only
  key(kDelete, kShiftKey);
  ASSERT_TRUE(asking());
  key(kDelete, kShiftKey);  // answered: the layer goes and the question with it
  EXPECT_FALSE(asking());
  EXPECT_EQ(editor().layerCount(0), 1u);
}

TEST_F(EditKeysTest, TheKeyOverlayTakesTheNextKey) {
  onSpecialKey(ui, kF1);
  EXPECT_TRUE(ui.edit.showKeys);
  key('l');
  EXPECT_FALSE(ui.edit.showKeys);
  EXPECT_EQ(editor().layerCount(0), 2u);  // the key that closed it did nothing else
  key('?', kShiftKey);
  EXPECT_TRUE(ui.edit.showKeys);
  onSpecialKey(ui, kDown);
  EXPECT_FALSE(ui.edit.showKeys);
  EXPECT_EQ(editor().currentLayer(), 1u);
}
}  // namespace
