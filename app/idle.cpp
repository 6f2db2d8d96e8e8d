#include "app/idle.h"

#include "app/actions.h"

void idleStep(UiState& ui) {
  // the first head, right after the muscle name, or after loading a file without heads
  if (ui.mode == Normal && ui.app->headNames().empty()) startNewHead(ui);
  ui.app->pollArm(ui.refPointIndex);
  // a failed autosave is reported and stays on show; the next finished fibre tries again
  if (ui.app->takeRecoveryDue()) autosave(ui);
}
