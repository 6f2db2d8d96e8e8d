#include "app/ui_state.h"

#include <cstdlib>

UiState& uiState() {
  static UiState state;
  return state;
}

PortAndBaud parseCommandLine(int argc, char** argv) {
  if (argc != 3) return {1, 19200};
  return {std::atoi(argv[1]), std::atoi(argv[2])};
}

void reshapeCamera(Camera& camera, int width, int height) {
  if (height <= 0) return;
  camera.setAspect(double(width) / double(height));
}

void exitHook() { uiState().app.reset(); }
