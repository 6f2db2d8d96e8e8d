#include "app/actions.h"

#include "files/raw_file.h"
#include "files/scene_file.h"
#include "model/operator_messages.h"
#include "render/window_layout.h"

void startNewHead(UiState& ui) {
  ui.mode = HeadNameEntry;
  ui.typedText.clear();
  ui.app->addHead();
}

void beginRecoveryImport(UiState& ui) {
  ui.mode = RecoveryFileEntry;
  // a template the operator edits: the word muscleName stands for the muscle folder
  ui.typedText = "muscleName/recover1.raw";
}

void beginReferenceFrame(UiState& ui) {
  ui.mode = ReferenceFrameEntry;
  ui.refPointIndex = 0;
}

void exportScene(UiState& ui) {
  if (writeSceneFile(*ui.app, ui.viewCentre))
    tellOperator(MessageKind::success, "Successfully exported PA.\n");
  else
    tellOperator(MessageKind::error, "Could not export PA.\n");
}

void saveRecoveryFile(UiState& ui) {
  if (exportRaw(*ui.app, "recover1.raw", ui.viewCentre))
    tellOperator(MessageKind::success, "Successfully exported RAW.\n");
  else
    tellOperator(MessageKind::error, "Could not export RAW.\n");
}

void centreViewOn(UiState& ui, Point3 p) {
  ui.viewCentre = p;
  if (ui.camera) ui.camera->setLookAt(p + layout::kHomeEyeOffset, p, layout::kHomeUp);
}

void commitTextEntry(UiState& ui) {
  if (ui.typedText.empty()) return;
  switch (ui.mode) {
    case MuscleNameEntry: ui.app->setMuscleName(ui.typedText); break;
    case HeadNameEntry: ui.app->setHeadName(ui.typedText); break;
    case RecoveryFileEntry:
      if (importRaw(*ui.app, ui.typedText, ui.viewCentre))
        tellOperator(MessageKind::success, "Successfully loaded recovery file.\n");
      else
        tellOperator(MessageKind::error, "Error loading recovery file.\n");
      // on a failed load the view centre is unchanged and the camera is re-aimed at it
      centreViewOn(ui, ui.viewCentre);
      break;
    default: return;
  }
  ui.mode = Normal;
}
