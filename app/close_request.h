#pragma once
// the window's close request (the window manager's close button): the window closes when
// the work is saved or there is nothing to save. when the save fails, the window stays
// open once, with the reason and the save panel ready to save elsewhere; a second request
// while it still fails closes anyway (the exit path then tries a fallback file).
#include "app/ui_state.h"

// true: close now
bool onCloseRequest(UiState& ui);
