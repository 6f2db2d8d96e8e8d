#include "app/ui_state.h"

#include "app/fallback_save.h"
#include "app/save_before_exit.h"

UiState& uiState() {
  static UiState state;
  return state;
}

void reshapeCamera(Camera& camera, int width, int height) {
  if (height <= 0) return;
  camera.setAspect(double(width) / double(height));
}

void exitHook() {
  UiState& ui = uiState();
  // the process ends whatever happens: work the recovery file could not take gets one
  // more try elsewhere
  if (ui.app && !saveBeforeExit(ui)) saveToFallback(ui, fallbackFolders());
  ui.arm.reset();
  ui.app.reset();
}
