#pragma once
// the load panel's Tab: the typed path completed from the names on disk, and the names
// to choose from told when they do not agree
#include "app/ui_state.h"

void completeTypedPath(UiState& ui);
