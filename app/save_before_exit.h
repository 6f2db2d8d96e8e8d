#pragma once
// the last save of a session: whatever the process ends by (the window closed, a stop
// signal, a normal exit), work not yet on disk is written to the next recovery file.
#include "app/ui_state.h"

// writes the whole model to the next recovery file when it changed since the last save
// or load; nothing is asked. true when nothing needed saving or the save succeeded.
bool saveBeforeExit(UiState& ui);
