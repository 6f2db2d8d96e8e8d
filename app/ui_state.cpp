#include "app/ui_state.h"

UiState& uiState() {
  static UiState state;
  return state;
}

void initialiseCamera(Camera& camera) {
  camera.setLookAt({150, 150, 150}, {0, 0, 0}, {0, 1, 0});
  camera.setAspect(1.0);
  camera.setClipping(0.001, 1000.0);
}

void reshapeCamera(Camera& camera, int width, int height) {
  if (height <= 0) return;
  camera.setAspect(double(width) / double(height));
}

void exitHook() { uiState().app.reset(); }
