/*
 * Maps key presses in the window to the edit actions. The keys that delete, undo or redo act in
 * every mode that calls onEditKey. N and M act only without Ctrl and with at least one head.
 * Ctrl+Up and Ctrl+Down act only in the command modes.
 */
#include "app/edit_keys.h"

#include <cctype>
#include <chrono>

#include "app/edit_actions.h"

namespace {
constexpr unsigned char kDelete = 127;
constexpr unsigned char kCtrlY = 25;  // what the window system hands over for Ctrl+Y
constexpr unsigned char kCtrlZ = 26;
constexpr int kF1 = 1;
constexpr int kUpArrow = 101;
constexpr int kDownArrow = 103;

constexpr int kFirstModifierKey = 112, kLastModifierKey = 117;  // left Shift .. right Alt

bool isCommandMode(int mode) { return mode == Normal || mode == ReferenceFrameEntry; }
}  // namespace

bool isModifierKey(int specialKey) {
  return specialKey >= kFirstModifierKey && specialKey <= kLastModifierKey;
}

bool closeKeyOverlay(UiState& ui) {
  if (!ui.edit.showKeys) return false;
  ui.edit.showKeys = false;
  return true;
}

bool onEditKey(UiState& ui, unsigned char key, int modifiers) {
  const auto now = std::chrono::steady_clock::now();
  const bool ctrl = modifiers & kCtrlKey, shift = modifiers & kShiftKey;
  // the second press of a layer or head deletion must follow the first directly
  const bool deletesLayerOrHead = key == kDelete && (ctrl || shift);
  // Because every other key clears a pending deletion, the second press confirms only when it
  // directly follows the first.
  if (!deletesLayerOrHead) forgetPendingDeletion(ui);
  if (key == kDelete) {
    if (ctrl)
      deleteCurrentHead(ui, now);
    else if (shift)
      deleteCurrentLayer(ui, now);
    else
      deleteCurrentFibre(ui);
    return true;
  }
  if (key == kCtrlZ) {
    // Shift together with Ctrl+Z gives redo, the same as Ctrl+Y.
    shift ? redoEdit(ui) : undoEdit(ui);
    return true;
  }
  if (key == kCtrlY) {
    redoEdit(ui);
    return true;
  }
  if (key == '?') {
    ui.edit.showKeys = true;
    return true;
  }
  if (ctrl || !ui.editor || ui.editor->headCount() == 0) return false;
  // toupper lets n and m work as well as N and M.
  switch (std::toupper(key)) {
    case 'N': beginRenameHead(ui); return true;
    case 'M': beginRenameMuscle(ui); return true;
    default: return false;
  }
}

bool onEditSpecialKey(UiState& ui, int key, int modifiers) {
  // Every special key that reaches here clears a waiting deletion, including F1 and arrows that
  // are not acted on.
  forgetPendingDeletion(ui);
  if (key == kF1) {
    ui.edit.showKeys = true;
    return true;
  }
  if (!(modifiers & kCtrlKey) || !isCommandMode(ui.mode)) return false;
  if (key != kUpArrow && key != kDownArrow) return false;
  moveCurrentFibre(ui, key == kUpArrow ? -1 : +1);
  return true;
}
