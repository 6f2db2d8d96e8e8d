#pragma once
#include "app/ui_state.h"
// one frame: the 3-D scene, then the overlay, then shown (over the last frame, only what
// changed is drawn when the back buffer still holds it)
void displayFrame(UiState& ui, int width, int height);
