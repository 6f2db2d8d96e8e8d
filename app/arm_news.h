#pragma once
// the arm's news for the window: samples through the capture rules, the link's state into
// ui.armStatus, and what the operator should hear about it
#include "app/ui_state.h"

// true when something the window shows changed (the buttons, the link's state)
bool takeArmNews(UiState& ui);
