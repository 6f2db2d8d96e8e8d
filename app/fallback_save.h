#pragma once
// where the work goes when its recovery file cannot be written (a full disk, a folder
// that cannot be written): a file the operator names in the save panel, or, when the
// process ends regardless (a second close request, a stop signal), one last try into a
// fallback file in the working directory or the home folder.
#include <ctime>
#include <string>
#include <vector>

#include "app/ui_state.h"

// the working directory (""), then $HOME when it is set
std::vector<std::string> fallbackFolders();
// "calf unsaved 2026-12-13 14-03-55.raw": the muscle's name (or "muscle" for one that
// cannot name a file) and the time, so no earlier file has it
std::string fallbackFileName(const std::string& muscleName, std::time_t now);
// the save panel's first text: a fallback file in the first of the folders the process
// may write to (the first folder when it may write to none)
std::string fallbackSavePath(const UiState& ui, const std::vector<std::string>& folders);
// the save panel's save: the model into path, noted and told like every save. true when
// saved
bool saveElsewhere(UiState& ui, const std::string& path);
// the last try: the model into a fallback file in each folder in turn until one takes it;
// tells where, or that none did. true when saved. each failed try is added to `tried` as
// "path (reason)"
bool saveToFallback(UiState& ui, const std::vector<std::string>& folders,
                    std::vector<std::string>* tried = nullptr);
// the recovery file, then the fallback folders; true when one took the work. `tried`
// gets every place that did not
bool saveAnywhere(UiState& ui, std::vector<std::string>& tried);
// what is lost when the process ends now, and where it tried: for the operator
std::string lossText(const UiState& ui, const std::vector<std::string>& tried);
