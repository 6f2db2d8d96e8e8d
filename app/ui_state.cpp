#include "app/ui_state.h"

UiState& uiState() {
  static UiState state;
  return state;
}

void reshapeCamera(Camera& camera, int width, int height) {
  if (height <= 0) return;
  camera.setAspect(double(width) / double(height));
}

void exitHook() { uiState().app.reset(); }
