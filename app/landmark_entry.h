#pragma once
// landmarks touched with the stylus, as the operator sees them: K arms the next one (the
// origin of the line of action, then the insertion, then free landmarks; K again while one
// is armed moves on to the next name, so a landmark can be touched again), the next press
// of the point button records it instead of a fibre point, and the message says where.
// Escape disarms it.
#include "app/ui_state.h"

void beginLandmark(UiState& ui);
// false when none was armed
bool cancelLandmark(UiState& ui);
// after the arm's samples: reports a landmark the press recorded
void noteLandmarkProgress(UiState& ui);
