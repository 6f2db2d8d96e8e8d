#include "app/ui_state.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/save_before_exit.h"

UiState& uiState() {
  static UiState state;
  return state;
}

PortAndBaud parseCommandLine(int argc, char** argv) {
  PortAndBaud out{1, 19200, "", false};
  std::vector<char*> rest;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--open") != 0) {
      rest.push_back(argv[i]);
    } else if (i + 1 < argc) {
      out.openPath = argv[++i];
    } else {
      out.openMissing = true;
    }
  }
  if (rest.size() == 2) {
    out.port = std::atoi(rest[0]);
    out.baud = std::atoi(rest[1]);
  }
  return out;
}

void reshapeCamera(Camera& camera, int width, int height) {
  if (height <= 0) return;
  camera.setAspect(double(width) / double(height));
}

void exitHook() {
  UiState& ui = uiState();
  if (ui.app) saveBeforeExit(ui);
  ui.app.reset();
}
