#include "app/idle.h"

void idleStep(UiState& ui) { (void)ui; }
