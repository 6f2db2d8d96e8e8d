#pragma once
#include "app/ui_state.h"
// character keys: text editing in the entry panels, one-letter commands otherwise
// (modifiers: the window system's Shift, Ctrl and Alt bits, app/edit_keys.h)
void onKey(UiState& ui, unsigned char key, int modifiers = 0);
// arrow keys (GLUT codes 100..103), in every mode
void onSpecialKey(UiState& ui, int key, int modifiers = 0);
