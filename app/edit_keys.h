#pragma once
// the keys that edit above the point, undo and redo, and show the keys: Delete (fibre),
// Shift+Delete (layer), Ctrl+Delete (head), N and M (rename), Ctrl+Up and Ctrl+Down (move
// the fibre), Ctrl+Z (undo), Ctrl+Y and Ctrl+Shift+Z (redo), F1 and ? (the key overlay).
#include "app/ui_state.h"

// the window system's modifier bits
constexpr int kShiftKey = 1, kCtrlKey = 2, kAltKey = 4;

// a key in a command mode: true when it was one of these (and has been acted on). every
// other key forgets a deletion that waits for its second press.
bool onEditKey(UiState& ui, unsigned char key, int modifiers);
// a special key in any mode: F1, and Ctrl+Up / Ctrl+Down in the command modes
bool onEditSpecialKey(UiState& ui, int key, int modifiers);
// Shift, Ctrl and Alt on their own (the window system reports them as special keys): not
// a key press that acts, closes the key overlay or forgets a waiting deletion
bool isModifierKey(int specialKey);
// the key overlay goes with the next key, which does nothing else: true when it went
bool closeKeyOverlay(UiState& ui);
