#pragma once
// the steps that keys, buttons and the idle tick share. each works on the ui state,
// the editor, the capture, the model files and the camera.
#include <string>

#include "app/ui_state.h"
#include "files/line_reader.h"
#include "files/raw_file.h"
#include "model/muscle/point3.h"

// head-name panel over a new empty head that becomes current
void startNewHead(UiState& ui);
// recovery-file panel, with the muscle's newest recovery file (or its folder) to edit
void beginRecoveryImport(UiState& ui);
// reference-frame panel; the next three arm presses record the current layer's points
void beginReferenceFrame(UiState& ui);
// scene file into the muscle folder, reported to the operator
void exportScene(UiState& ui);
// "recover1.raw" now; leaves the autosave alternation alone
void saveRecoveryFile(UiState& ui);
// the next recovery file of the alternation ("recover1.raw", "recover2.raw", ...); the
// alternation moves on whatever the result. true when saved.
bool autosave(UiState& ui);
// the save panel, to save the muscle elsewhere when its recovery file cannot be written,
// starting with a fallback file in the working directory or the home folder
void beginSaveElsewhere(UiState& ui);
// keeps what a save did in saveStatus (a failure stays on show until a save succeeds) and
// tells the operator about an earlier file it kept aside. true when saved
bool noteSave(UiState& ui, const RawSaveResult& r);
// noteSave, and a failure told to the operator with the file and the reason, every time
bool reportSave(UiState& ui, const RawSaveResult& r);
// whether the model changed since it was last saved or loaded
bool hasUnsavedChanges(const UiState& ui);
// replaces the model by a point file's, saving unsaved work first; reports the outcome.
// true when the file was loaded (also when it ended early).
bool loadPointFile(UiState& ui, const std::string& path);
// the rest of a load once importRaw has read path and the editor has taken its muscle
// (ui.viewCentre with it): the operator told how it went, the loaded muscle taken as saved.
// false when refused
bool acceptLoadedFile(UiState& ui, const std::string& path, const RawLoadResult& r);
// grid and camera on p, the eye at home relative to p
void centreViewOn(UiState& ui, Point3 p);
// grid and camera on the middle of the fibres drawn, the eye on the home diagonal far
// enough to see them all; false (nothing moved) when no fibre has a point
bool fitViewToMuscle(UiState& ui);
// after a load: the whole muscle in view, or the file's view centre when it has no point
void viewLoadedMuscle(UiState& ui);
// commits typedText by mode (muscle name, head name, recovery load, save elsewhere), then
// Normal;
// does nothing while typedText is empty, and keeps the panel open on a refused name
void commitTextEntry(UiState& ui);
// Escape: the head-name panel drops the head it was naming, the recovery-file and save
// panels close; the muscle name has no way back (a muscle needs one)
void cancelTextEntry(UiState& ui);

// the longest head name a point file holds on its line and reads back: a line of the
// reader's whole width fills its buffer, and its line feed would read as the next line
constexpr std::size_t kMaxHeadNameBytes = LineReader::kMaxLine - 1;
