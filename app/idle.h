#pragma once
#include "app/ui_state.h"
// one pass of the window loop: first head, the arm's samples and news, alternating
// autosave. true when the window must be drawn again (the model, the stylus marker or
// the arm's state changed)
bool idleStep(UiState& ui);
