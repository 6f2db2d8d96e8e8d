#pragma once
// the edits above the point as the keys run them: each deletion, move, undo and redo
// saves the muscle to the next recovery file (the state before it stays in the other
// one) and tells the operator what was done and how to undo it.
#include <chrono>
#include <string>

#include "app/ui_state.h"

// how long a layer or head deletion waits for its second press
constexpr std::chrono::seconds kConfirmDeletionFor{5};

void deleteCurrentFibre(UiState& ui);
// the first press says what would go and waits; the same press again deletes
void deleteCurrentLayer(UiState& ui, std::chrono::steady_clock::time_point now);
void deleteCurrentHead(UiState& ui, std::chrono::steady_clock::time_point now);
// towards -1: the previous layer, +1: the next
void moveCurrentFibre(UiState& ui, int towards);
void undoEdit(UiState& ui);
void redoEdit(UiState& ui);
// forgets a deletion waiting for its second press
void forgetPendingDeletion(UiState& ui);
// the status line's text while a deletion waits ("" when none does, or it expired)
std::string pendingDeletionPrompt(const UiState& ui, std::chrono::steady_clock::time_point now);

// the name panels, prefilled with the current name: N renames the current head, M the muscle
void beginRenameHead(UiState& ui);
void beginRenameMuscle(UiState& ui);
// Enter in a renaming panel: the same name rules as at entry; a refused name stays to edit
void commitRename(UiState& ui);
// Escape in a renaming panel: the name stays as it was
void cancelRename(UiState& ui);
