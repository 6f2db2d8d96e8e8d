/*
 * Saves the work somewhere else when its recovery file cannot be written. A fallback file name is
 * built from the muscle's name and the clock, and the folders to try are the working directory and
 * then $HOME. saveAnywhere tries saveBeforeExit first and then saveToFallback over
 * fallbackFolders. Each place that refuses is added to `tried` as "path (reason)", and lossText
 * later lists those places beside the muscle's head and point counts and the time of its last
 * save.
 */
#include "app/fallback_save.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/actions.h"
#include "app/save_before_exit.h"
#include "files/muscle_folder.h"
#include "files/raw_file.h"
#include "model/operator_messages.h"

namespace {
// the empty folder stands for the working directory, so the bare name is used as a relative path:
// "" with "calf.raw" gives "calf.raw", while "/home/a" gives "/home/a/calf.raw".
std::string inFolder(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}
}  // namespace

std::vector<std::string> fallbackFolders() {
  std::vector<std::string> folders = {""};
  const char* home = std::getenv("HOME");
  // an unset or empty HOME adds nothing, so the list always holds at least the working directory.
  if (home && *home) folders.push_back(home);
  return folders;
}

std::string fallbackFileName(const std::string& muscleName, std::time_t now) {
  // an empty name, or one that muscleNameProblem objects to, is replaced by "muscle" before the
  // time is added.
  const bool usable = !muscleName.empty() && muscleNameProblem(muscleName).empty();
  return earlierSessionName((usable ? muscleName : std::string("muscle")) + " unsaved.raw", now);
}

std::string fallbackSavePath(const UiState& ui, const std::vector<std::string>& folders) {
  const std::string name = fallbackFileName(ui.editor->muscleName(), std::time(nullptr));
  // the write permission is checked on the folder itself, with "" checked as "."; the first folder
  // that passes gets the file.
  for (const std::string& folder : folders)
    if (access(folder.empty() ? "." : folder.c_str(), W_OK) == 0) return inFolder(folder, name);
  // when no folder passes, the first folder is offered anyway; an empty list gives the bare name.
  return inFolder(folders.empty() ? std::string() : folders.front(), name);
}

bool saveElsewhere(UiState& ui, const std::string& path) {
  const RawSaveResult r = saveRawAs(ui.editor->muscle(), path, ui.viewCentre);
  // a save that reportSave rejects returns false before any success message.
  if (!reportSave(ui, r)) return false;
  tellOperatorAbout(MessageTopic::save, MessageKind::success, "Saved the muscle to %s.\n",
                    r.path.c_str());
  return true;
}

bool saveToFallback(UiState& ui, const std::vector<std::string>& folders,
                    std::vector<std::string>* tried) {
  // the time is read once, so every folder is tried with the same file name.
  const std::string name = fallbackFileName(ui.editor->muscleName(), std::time(nullptr));
  for (const std::string& folder : folders) {
    const RawSaveResult r = saveRawAs(ui.editor->muscle(), inFolder(folder, name), ui.viewCentre);
    if (noteSave(ui, r)) {
      tellOperator(MessageKind::success,
                   "The recovery file could not be written: saved the work to %s instead.\n",
                   r.path.c_str());
      return true;
    }
    tellOperator(MessageKind::error, "Could not save %s either: %s.\n", r.path.c_str(),
                 std::strerror(r.error));
    // `tried` may be null, which only skips the record; the operator is told either way.
    if (tried) tried->push_back(r.path + " (" + std::strerror(r.error) + ")");
  }
  tellOperator(MessageKind::error, "The work could not be saved anywhere.\n");
  return false;
}

bool saveAnywhere(UiState& ui, std::vector<std::string>& tried) {
  if (saveBeforeExit(ui)) return true;
  // the recovery file's failure, taken from saveStatus, is listed first, ahead of the fallback
  // folders.
  tried.push_back(ui.saveStatus.failedPath + " (" + ui.saveStatus.reason + ")");
  return saveToFallback(ui, fallbackFolders(), &tried);
}

std::string lossText(const UiState& ui, const std::vector<std::string>& tried) {
  const MuscleEditor& editor = *ui.editor;
  std::size_t points = 0;
  // points are counted over every fibre of every layer of every head.
  for (const Head& h : editor.muscle().heads)
    for (const Layer& l : h.layers)
      for (const Fibre& f : l.fibres) points += f.size();
  std::string since = "it was opened or started";
  if (!ui.saveStatus.lastPath.empty()) {
    // "HH:MM:SS" needs nine bytes with its terminator, so sixteen leaves room.
    char at[16];
    const std::tm* t = std::localtime(&ui.saveStatus.lastTime);
    std::strftime(at, sizeof at, "%H:%M:%S", t);
    since = "its last save to " + ui.saveStatus.lastPath + " at " + at;
  }
  std::string places;
  // the places are joined with ", " and have no leading separator.
  for (const std::string& p : tried) places += (places.empty() ? "" : ", ") + p;
  return "Lost: the changes to muscle \"" + editor.muscleName() + "\" (" +
         counted(editor.headCount(), "head") + ", " + counted(points, "point") + ") since " +
         since + ". Tried " + places + ".";
}
