#pragma once
#include "app/ui_state.h"
// one frame: the 3-D scene, then the overlay, then the buffer swap
void displayFrame(UiState& ui, int width, int height);
