#include "app/actions.h"

#include <cstring>
#include <ctime>

#include "app/edit_actions.h"
#include "files/muscle_folder.h"
#include "files/raw_file.h"
#include "files/scene_file.h"
#include "model/operator_messages.h"
#include "render/window_layout.h"

namespace {
// tells the operator what a save did and keeps it in saveStatus: a failure stays on show
// until a save succeeds
bool reportSave(UiState& ui, const RawSaveResult& r) {
  if (!r.keptEarlier.empty())
    tellOperator(MessageKind::info, "Kept the earlier session's %s as %s.\n", r.path.c_str(),
                 r.keptEarlier.c_str());
  SaveStatus& s = ui.saveStatus;
  if (r.ok) {
    s.failing = false;
    s.lastPath = r.path;
    s.lastTime = std::time(nullptr);
    s.failedPath.clear();
    s.reason.clear();
    ui.savedRevision = ui.app->revision();
    return true;
  }
  s.failing = true;
  s.failedPath = r.path;
  s.reason = std::strerror(r.error);
  tellOperator(MessageKind::error, "Could not save %s: %s. The work is not saved yet.\n",
               r.path.c_str(), s.reason.c_str());
  return false;
}

// a loaded file's muscle name names the folder of every later save; one that cannot be a
// folder leaves the files in the working directory
void checkLoadedMuscleName(const UiState& ui) {
  const std::string problem = muscleNameProblem(ui.app->muscleName());
  if (!problem.empty())
    tellOperator(MessageKind::info,
                 "%s The loaded muscle's files are saved in the working directory.\n",
                 problem.c_str());
}
}  // namespace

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
  if (reportSave(ui, exportRaw(*ui.app, "recover1.raw", ui.viewCentre)))
    tellOperator(MessageKind::success, "Successfully exported RAW.\n");
  else
    tellOperator(MessageKind::error, "Could not export RAW.\n");
}

bool autosave(UiState& ui) {
  const char* name = ui.useSecondRecoveryFile ? "recover2.raw" : "recover1.raw";
  ui.useSecondRecoveryFile = !ui.useSecondRecoveryFile;
  const RawSaveResult r = exportRaw(*ui.app, name, ui.viewCentre);
  if (!reportSave(ui, r)) return false;
  tellOperator(MessageKind::success, "Saved %s.\n", r.path.c_str());
  return true;
}

bool hasUnsavedChanges(const UiState& ui) {
  return ui.app && ui.app->revision() != ui.savedRevision;
}

bool loadPointFile(UiState& ui, const std::string& path) {
  // loading replaces the model: what it holds that no file has yet is saved first, and a
  // load that would lose it does not happen
  if (hasUnsavedChanges(ui) && !autosave(ui)) {
    tellOperator(MessageKind::error, "Not loaded: the work on screen could not be saved first.\n");
    return false;
  }
  const RawLoadResult r = importRaw(*ui.app, path, ui.viewCentre);
  if (!r) {
    tellOperator(MessageKind::error, "Error loading recovery file.\n");
    if (r.line > 0)
      tellOperator(MessageKind::error, "%s, line %ld: %s.\n", path.c_str(), r.line,
                   r.reason.c_str());
    else
      tellOperator(MessageKind::error, "%s: %s.\n", path.c_str(), r.reason.c_str());
    return false;
  }
  tellOperator(MessageKind::success, "Successfully loaded recovery file.\n");
  if (r.outcome == RawLoadOutcome::endedEarly)
    tellOperator(MessageKind::info, "%s, line %ld: %s; loaded what it holds.\n", path.c_str(),
                 r.line, r.reason.c_str());
  ui.savedRevision = ui.app->revision();
  checkLoadedMuscleName(ui);
  return true;
}

void centreViewOn(UiState& ui, Point3 p) {
  ui.viewCentre = p;
  if (ui.camera) ui.camera->setLookAt(p + layout::kHomeEyeOffset, p, layout::kHomeUp);
}

void commitTextEntry(UiState& ui) {
  if (ui.edit.renaming != Renaming::none) return commitRename(ui);
  if (ui.typedText.empty()) return;
  switch (ui.mode) {
    case MuscleNameEntry: {
      const std::string problem = muscleNameProblem(ui.typedText);
      if (!problem.empty()) {
        tellOperator(MessageKind::error, "%s\n", problem.c_str());
        return;
      }
      ui.app->setMuscleName(ui.typedText);
      break;
    }
    case HeadNameEntry:
      if (ui.typedText.size() > kMaxHeadNameBytes) {
        tellOperator(MessageKind::error, "The head name is too long (%zu bytes, at most %zu).\n",
                     ui.typedText.size(), kMaxHeadNameBytes);
        return;
      }
      ui.app->setHeadName(ui.typedText);
      break;
    case RecoveryFileEntry:
      loadPointFile(ui, ui.typedText);
      // on a failed load the view centre is unchanged and the camera is re-aimed at it
      centreViewOn(ui, ui.viewCentre);
      break;
    default: return;
  }
  ui.mode = Normal;
}

void cancelTextEntry(UiState& ui) {
  if (ui.edit.renaming != Renaming::none) return cancelRename(ui);
  if (ui.mode == HeadNameEntry) {
    ui.app->removeLastHead();
  } else if (ui.mode != RecoveryFileEntry) {
    return;
  }
  ui.typedText.clear();
  ui.mode = Normal;
}
