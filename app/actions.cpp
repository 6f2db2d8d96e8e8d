#include "app/actions.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <utility>

#include "app/edit_actions.h"
#include "app/fallback_save.h"
#include "app/frame_entry.h"
#include "files/file_io.h"
#include "files/muscle_folder.h"
#include "files/raw_file.h"
#include "files/scene_file.h"
#include "model/operator_messages.h"
#include "render/view_fit.h"
#include "render/window_layout.h"

bool noteSave(UiState& ui, const RawSaveResult& r) {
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
    ui.savedRevision = ui.editor->muscleRevision();
    ui.closeRefused = false;  // the next close request saves again before closing
    ui.nowhereToSave = false;
    return true;
  }
  s.failing = true;
  s.failedPath = r.path;
  s.reason = std::strerror(r.error);
  return false;
}

bool reportSave(UiState& ui, const RawSaveResult& r) {
  if (noteSave(ui, r)) return true;
  tellOperatorAbout(MessageTopic::save, MessageKind::error,
                    "Could not save %s: %s. The work is not saved yet.\n", r.path.c_str(),
                    ui.saveStatus.reason.c_str());
  return false;
}

namespace {

// a loaded file's muscle name names the folder of every later save; one that cannot be a
// folder leaves the files in the working directory
void checkLoadedMuscleName(const UiState& ui) {
  const std::string problem = muscleNameProblem(ui.editor->muscleName());
  if (!problem.empty())
    tellOperator(MessageKind::info,
                 "%s The loaded muscle's files are saved in the working directory.\n",
                 problem.c_str());
}
}  // namespace

void startNewHead(UiState& ui) {
  ui.mode = HeadNameEntry;
  ui.typedText.clear();
  ui.editor->addHead();
}

void beginRecoveryImport(UiState& ui) {
  ui.mode = RecoveryFileEntry;
  // the file most likely wanted: the muscle's latest recovery file, else its folder
  ui.typedText = newestRecoveryFile(ui.editor->muscleName());
  if (ui.typedText.empty()) {
    const std::string folder = muscleFolder(ui.editor->muscleName());
    if (!folder.empty() && fileExists(folder.c_str())) ui.typedText = folder + "/";
  }
}

void beginSaveElsewhere(UiState& ui) {
  ui.mode = SaveElsewhereEntry;
  ui.typedText = fallbackSavePath(ui, fallbackFolders());
}

void beginReferenceFrame(UiState& ui) {
  noteFrameEntryStart(ui);
  ui.mode = ReferenceFrameEntry;
  ui.capture.startFrameEntry();
}

void exportScene(UiState& ui) {
  const SceneExportResult r = writeSceneFile(ui.editor->muscle(), ui.viewCentre);
  if (r)
    tellOperatorAbout(MessageTopic::scene, MessageKind::success,
                      "Successfully exported PA to %s.\n", r.path.c_str());
  else
    tellOperatorAbout(MessageTopic::scene, MessageKind::error, "Could not export PA to %s: %s.\n",
                      r.path.c_str(), std::strerror(r.error));
}

void saveRecoveryFile(UiState& ui) {
  const RawSaveResult r = exportRaw(ui.editor->muscle(), kRecoveryFiles[0], ui.viewCentre);
  if (noteSave(ui, r))
    tellOperatorAbout(MessageTopic::save, MessageKind::success,
                      "Successfully exported RAW to %s.\n", r.path.c_str());
  else
    tellOperatorAbout(MessageTopic::save, MessageKind::error,
                      "Could not export RAW to %s: %s. The work is not saved yet.\n",
                      r.path.c_str(), ui.saveStatus.reason.c_str());
}

bool autosave(UiState& ui) {
  const RawSaveResult r = exportRaw(ui.editor->muscle(), ui.recovery.take(), ui.viewCentre);
  if (!reportSave(ui, r)) return false;
  tellOperatorAbout(MessageTopic::save, MessageKind::success, "Saved %s.\n", r.path.c_str());
  return true;
}

bool hasUnsavedChanges(const UiState& ui) {
  return ui.editor && ui.editor->muscleRevision() != ui.savedRevision;
}

bool loadPointFile(UiState& ui, const std::string& path) {
  // loading replaces the model: what it holds that no file has yet is saved first, and a
  // load that would lose it does not happen
  if (hasUnsavedChanges(ui) && !autosave(ui)) {
    tellOperatorAbout(MessageTopic::load, MessageKind::error,
                      "Not loaded: the work on screen could not be saved first.\n");
    return false;
  }
  Muscle loaded;
  const RawLoadResult r = importRaw(path, loaded, ui.viewCentre);
  if (r) ui.editor->takeMuscle(std::move(loaded));
  return acceptLoadedFile(ui, path, r);
}

bool acceptLoadedFile(UiState& ui, const std::string& path, const RawLoadResult& r) {
  if (!r) {
    if (r.line > 0)
      tellOperatorAbout(MessageTopic::load, MessageKind::error,
                        "Error loading recovery file %s, line %ld: %s.\n", path.c_str(), r.line,
                        r.reason.c_str());
    else
      tellOperatorAbout(MessageTopic::load, MessageKind::error,
                        "Error loading recovery file %s: %s.\n", path.c_str(), r.reason.c_str());
    return false;
  }
  tellOperatorAbout(MessageTopic::load, MessageKind::success,
                    "Successfully loaded recovery file %s.\n", path.c_str());
  if (r.outcome == RawLoadOutcome::endedEarly)
    tellOperator(MessageKind::info, "%s, line %ld: %s; loaded what it holds.\n", path.c_str(),
                 r.line, r.reason.c_str());
  if (!r.landmarks.empty())
    tellOperator(MessageKind::error, "Landmarks not loaded: %s.\n", r.landmarks.c_str());
  ui.savedRevision = ui.editor->muscleRevision();
  ui.frameEntry.reset();  // its layer was in the muscle that went
  checkLoadedMuscleName(ui);
  return true;
}

void centreViewOn(UiState& ui, Point3 p) {
  ui.viewCentre = p;
  if (ui.camera) ui.camera->setLookAt(p + layout::kHomeEyeOffset, p, layout::kHomeUp);
}

bool fitViewToMuscle(UiState& ui) {
  if (!ui.camera) return false;
  const std::optional<ViewFit> fit = fitMuscle(*ui.editor, *ui.camera);
  if (!fit) return false;
  // only the camera moves: the view centre is the scene export's origin and the grid's,
  // which the file (or C) set and a look at the muscle must not shift
  const Point3 home = layout::kHomeEyeOffset;
  Camera& camera = *ui.camera;
  camera.setLookAt(fit->centre + home * (fit->distance / length(home)), fit->centre,
                   layout::kHomeUp);
  // a large muscle seen whole must not lose its far side to the clipping plane
  camera.setClipping(camera.nearDistance,
                     std::max(layout::kFarDistance, 2 * (fit->distance + fit->radius)));
  return true;
}

void viewLoadedMuscle(UiState& ui) {
  if (!fitViewToMuscle(ui)) centreViewOn(ui, ui.viewCentre);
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
      ui.editor->setMuscleName(ui.typedText);
      break;
    }
    case HeadNameEntry:
      if (ui.typedText.size() > kMaxHeadNameBytes) {
        tellOperator(MessageKind::error, "The head name is too long (%zu bytes, at most %zu).\n",
                     ui.typedText.size(), kMaxHeadNameBytes);
        return;
      }
      ui.editor->setHeadName(ui.typedText);
      break;
    case RecoveryFileEntry:
      // the view finds the loaded muscle; after a failed load it is re-aimed at the
      // unchanged view centre
      if (loadPointFile(ui, ui.typedText))
        viewLoadedMuscle(ui);
      else
        centreViewOn(ui, ui.viewCentre);
      break;
    case SaveElsewhereEntry:
      if (!saveElsewhere(ui, ui.typedText)) return;  // another name can be tried
      break;
    default: return;
  }
  ui.mode = Normal;
}

void cancelTextEntry(UiState& ui) {
  if (ui.edit.renaming != Renaming::none) return cancelRename(ui);
  if (ui.mode == HeadNameEntry) {
    ui.editor->removeLastHead();
  } else if (ui.mode != RecoveryFileEntry && ui.mode != SaveElsewhereEntry) {
    return;
  }
  ui.typedText.clear();
  ui.mode = Normal;
}
