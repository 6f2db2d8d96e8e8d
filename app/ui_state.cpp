#include "app/ui_state.h"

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
  if (ui.app) saveBeforeExit(ui);
  ui.arm.reset();
  ui.app.reset();
}
