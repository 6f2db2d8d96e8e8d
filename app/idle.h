#pragma once
#include "app/ui_state.h"
// one pass of the window loop: first head, the arm's samples and news, alternating
// autosave. true when the window must be drawn again (frameWanted, app/redraw.h)
bool idleStep(UiState& ui);
