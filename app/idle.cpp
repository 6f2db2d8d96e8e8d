#include "app/idle.h"

#include "app/actions.h"
#include "app/capture_feedback.h"
#include "files/raw_file.h"

void idleStep(UiState& ui) {
  // the first head, right after the muscle name, or after loading a file without heads
  if (ui.mode == Normal && ui.app->headNames().empty()) startNewHead(ui);
  const DigitizerApplication::CaptureCounts before = ui.app->captureCounts();
  ui.app->pollArm(ui.refPointIndex);
  noteCaptures(ui, before, std::chrono::steady_clock::now());
  if (ui.app->takeRecoveryDue()) {
    // a failed autosave is silent; the next one still goes to the other file
    exportRaw(*ui.app, ui.useSecondRecoveryFile ? "recover2.raw" : "recover1.raw", ui.viewCentre);
    ui.useSecondRecoveryFile = !ui.useSecondRecoveryFile;
  }
}
