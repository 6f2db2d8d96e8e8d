#include "app/actions.h"

void startNewHead(UiState& ui) {
  ui.mode = HeadNameEntry;
  ui.typedText.clear();
  ui.app->addHead();
}

void beginRecoveryImport(UiState& ui) {
  ui.mode = RecoveryFileEntry;
  ui.typedText = "muscleName/recover1.raw";
}

void beginReferenceFrame(UiState& ui) {
  ui.mode = ReferenceFrameEntry;
  ui.refPointIndex = 0;
}

void exportScene(UiState& ui) { (void)ui; }
void saveRecoveryFile(UiState& ui) { (void)ui; }

void centreViewOn(UiState& ui, Point3 p) {
  ui.viewCentre = p;
  if (ui.camera) ui.camera->setLookAt(p + Point3{150, 150, 150}, p, {0, 1, 0});
}

void commitTextEntry(UiState& ui) {
  if (ui.typedText.empty()) return;
  if (ui.mode == MuscleNameEntry) ui.app->setMuscleName(ui.typedText);
  if (ui.mode == HeadNameEntry) ui.app->setHeadName(ui.typedText);
  ui.mode = Normal;
}
