#pragma once
// the window's shared state around an offline application and a camera at home, in a
// fresh working folder (a key or a click may write files)
#include <gtest/gtest.h>

#include <memory>

#include "app/ui_state.h"
#include "tests/support/offline_app.h"
#include "tests/support/temp_dir.h"

struct OfflineUiTest : ::testing::Test {
  TempDir dir;
  ScopedChdir chdir{dir.path()};
  UiState ui;
  OfflineUiTest() {
    ui.app = offlineApp();
    ui.camera = std::make_unique<Camera>();
  }
  DigitizerApplication& app() { return *ui.app; }
};
