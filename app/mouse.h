#pragma once
#include "app/ui_state.h"
// mouse buttons (0 left, 1 middle, 2 right; state 0 down, 1 up) in window pixels,
// y from the top; width and height are the window's at the time of the event
void onMouseButton(UiState& ui, int button, int state, int x, int y, int width, int height);
// pointer moved with a button held: drags become camera moves in the Normal mode
void onMouseMotion(UiState& ui, int x, int y, int width, int height);
