#pragma once
#include "app/ui_state.h"
// character keys: text editing in the entry panels, one-letter commands otherwise
void onKey(UiState& ui, unsigned char key);
// arrow keys (GLUT codes 100..103), in every mode
void onSpecialKey(UiState& ui, int key);
