#pragma once
// the steps that keys, buttons and the idle tick share. each works on the ui state,
// the application object, the model files and the camera; none returns a result.
#include "app/ui_state.h"
#include "model/point3.h"

// head-name panel over a new empty head that becomes current
void startNewHead(UiState& ui);
// recovery-file panel with a template path to edit
void beginRecoveryImport(UiState& ui);
// reference-frame panel; the next three arm presses record the current layer's points
void beginReferenceFrame(UiState& ui);
// scene file into the muscle folder, reported to the operator
void exportScene(UiState& ui);
// "recover1.raw" now; leaves the autosave alternation alone
void saveRecoveryFile(UiState& ui);
// grid and camera on p, the eye at home relative to p
void centreViewOn(UiState& ui, Point3 p);
// commits typedText by mode (muscle name, head name, recovery load), then Normal;
// does nothing while typedText is empty
void commitTextEntry(UiState& ui);
