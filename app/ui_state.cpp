#include "app/ui_state.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/fallback_save.h"
#include "app/save_before_exit.h"
#include "app/stop_signals.h"
#include "model/log_message.h"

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
  // more try elsewhere, and work nothing took is said to be lost, with where it tried
  std::vector<std::string> tried;
  const bool lost = ui.editor && !saveAnywhere(ui, tried);
  if (lost) logMessage("%s\n", lossText(ui, tried).c_str());
  ui.arm.reset();
  ui.editor.reset();
  // the status is the only other thing a caller sees: not success when work was lost.
  // a stop signal ends the process by that signal, which its caller reads as such
  if (lost && !stopSignalReceived()) {
    std::fflush(nullptr);
    _exit(kExitWorkLost);
  }
}
