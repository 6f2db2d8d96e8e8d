#pragma once
// the window's shared state around an offline editor and a camera at home, in a fresh
// working folder (a key or a click may write files)
#include <gtest/gtest.h>

#include <memory>

#include "app/ui_state.h"
#include "tests/support/offline_app.h"
#include "tests/support/temp_dir.h"

// the frame entry waiting for reference point `index` (-1: no entry), reached as the arm
// reaches it: the entry started and its first points touched (the current layer's frame
// takes them; the muscle needs a head)
inline void reachFrameEntryPoint(UiState& ui, int index) {
  if (index < 0) return ui.capture.endFrameEntry();
  ui.capture.startFrameEntry();
  for (int i = 0; i < index; ++i) {
    const float tip[3] = {float(100 * i), 0, 0};
    ui.capture.applySample(SampleTip::fresh, tip, 1, *ui.editor);
    ui.capture.applySample(SampleTip::fresh, tip, 0, *ui.editor);
  }
}

struct OfflineUiTest : ::testing::Test {
  TempDir dir;
  ScopedChdir chdir{dir.path()};
  UiState ui;
  OfflineUiTest() {
    ui.editor = offlineApp();
    ui.camera = std::make_unique<Camera>();
  }
  MuscleEditor& editor() { return *ui.editor; }
  Capture& capture() { return ui.capture; }
  const Muscle& muscle() const { return ui.editor->muscle(); }
};
