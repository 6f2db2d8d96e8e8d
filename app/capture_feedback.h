#pragma once
// what the operator sees and hears when the arm's buttons did something in one poll: a
// ring at the point (render/capture_flash.h), the bell once for a point or a reference
// point and twice for a finished fibre. a refused reference point rings nothing: its
// message in the window says why.
#include "app/ui_state.h"

void noteCaptures(UiState& ui, const Capture::Counts& before,
                  std::chrono::steady_clock::time_point now);
