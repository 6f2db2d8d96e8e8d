#include "app/idle.h"

#include "app/actions.h"
#include "files/raw_file.h"

void idleStep(UiState& ui) {
  // the first head, right after the muscle name, or after loading a file without heads
  if (ui.mode == Normal && ui.app->headNames().empty()) startNewHead(ui);
  ui.app->pollArm(ui.refPointIndex);
  if (ui.app->takeRecoveryDue()) {
    // a failed autosave is silent; the next one still goes to the other file
    exportRaw(*ui.app, ui.useSecondRecoveryFile ? "recover2.raw" : "recover1.raw", ui.viewCentre);
    ui.useSecondRecoveryFile = !ui.useSecondRecoveryFile;
  }
}
