#pragma once
#include "app/ui_state.h"
// one idle tick: first head, arm poll, alternating autosave (the glue then redraws)
void idleStep(UiState& ui);
