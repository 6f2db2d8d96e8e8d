#include "app/edit_actions.h"

#include <cctype>

#include "app/actions.h"
#include "files/muscle_folder.h"
#include "files/raw_file.h"
#include "model/operator_messages.h"

namespace {
using Outcome = DigitizerApplication::EditOutcome;

const char* const kUndoHint = "Ctrl+Z undoes it.";
const char* const kRedoHint = "Ctrl+Y redoes it.";

std::string sentence(std::string s) {
  if (!s.empty()) s[0] = char(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

std::string fileName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// the next autosave must not overwrite the only file that holds the muscle as it is
// before the edit: unsaved work, or a state that only the next file holds, is saved first
void keepStateBeforeEdit(UiState& ui) {
  const char* next = ui.useSecondRecoveryFile ? "recover2.raw" : "recover1.raw";
  const bool onlyInNext = !ui.saveStatus.failing && fileName(ui.saveStatus.lastPath) == next;
  if (hasUnsavedChanges(ui) || onlyInNext) autosave(ui);
}

// an edit done is saved at once, then told; one refused is told why
void finish(UiState& ui, const Outcome& r, const std::string& done, const char* hint) {
  if (!r.done) {
    tellOperator(MessageKind::info, "%s\n", r.what.c_str());
    return;
  }
  autosave(ui);
  tellOperator(MessageKind::success, "%s. %s\n", done.c_str(), hint);
}

void runEdit(UiState& ui, Outcome (DigitizerApplication::*change)()) {
  if (!ui.app || ui.app->headCount() == 0) return;
  keepStateBeforeEdit(ui);
  const Outcome r = ((*ui.app).*change)();
  finish(ui, r, sentence(r.what), kUndoHint);
}

const char* keysFor(PendingDeletion::What what) {
  return what == PendingDeletion::What::layer ? "Shift+Delete" : "Ctrl+Delete";
}

// the first press: what would go, and how to confirm; the second: the deletion
void confirmedDeletion(UiState& ui, PendingDeletion::What what,
                       std::chrono::steady_clock::time_point now) {
  DigitizerApplication& app = *ui.app;
  if (app.headCount() == 0) return;
  const unsigned h = app.currentHead(), l = app.currentLayer();
  PendingDeletion& p = ui.edit.pending;
  const bool layer = what == PendingDeletion::What::layer;
  if (p.what == what && p.head == h && (!layer || p.layer == l) && now <= p.until) {
    p = PendingDeletion{};
    runEdit(ui, layer ? &DigitizerApplication::deleteCurrentLayer
                      : &DigitizerApplication::deleteCurrentHead);
    return;
  }
  p = PendingDeletion{};
  if (layer && app.layerCount(h) <= 1) {
    tellOperator(MessageKind::info,
                 "Nothing deleted: layer 1 is the only layer of head %u; delete the head "
                 "instead.\n",
                 h + 1);
    return;
  }
  if (!layer && app.headCount() <= 1) {
    tellOperator(MessageKind::info, "Nothing deleted: the muscle keeps its last head.\n");
    return;
  }
  if (layer) {
    const MuscleTally t = tally(app.heads()[h][l]);
    p.text =
        layerPlace(h, l) + ": " + counted(t.fibres, "fibre") + ", " + counted(t.points, "point");
  } else {
    const MuscleTally t = tally(app.heads()[h]);
    p.text = editText("head %u \"%s\": ", h + 1, app.headNames()[h].c_str()) +
             counted(t.layers, "layer") + ", " + counted(t.fibres, "fibre") + ", " +
             counted(t.points, "point");
  }
  p.what = what;
  p.head = h;
  p.layer = l;
  p.until = now + kConfirmDeletionFor;
  tellOperator(MessageKind::info, "Press %s again within %lld seconds to delete %s.\n",
               keysFor(what), static_cast<long long>(kConfirmDeletionFor.count()), p.text.c_str());
}
}  // namespace

void deleteCurrentFibre(UiState& ui) { runEdit(ui, &DigitizerApplication::deleteCurrentFibre); }

void deleteCurrentLayer(UiState& ui, std::chrono::steady_clock::time_point now) {
  confirmedDeletion(ui, PendingDeletion::What::layer, now);
}

void deleteCurrentHead(UiState& ui, std::chrono::steady_clock::time_point now) {
  confirmedDeletion(ui, PendingDeletion::What::head, now);
}

void moveCurrentFibre(UiState& ui, int towards) {
  if (!ui.app || ui.app->headCount() == 0) return;
  keepStateBeforeEdit(ui);
  const Outcome r = ui.app->moveCurrentFibre(towards);
  finish(ui, r, sentence(r.what), kUndoHint);
}

void undoEdit(UiState& ui) {
  if (!ui.app) return;
  keepStateBeforeEdit(ui);
  const Outcome r = ui.app->undo();
  finish(ui, r, "Undid: " + r.what, kRedoHint);
}

void redoEdit(UiState& ui) {
  if (!ui.app) return;
  keepStateBeforeEdit(ui);
  const Outcome r = ui.app->redo();
  finish(ui, r, "Redid: " + r.what, kUndoHint);
}

void forgetPendingDeletion(UiState& ui) { ui.edit.pending = PendingDeletion{}; }

std::string pendingDeletionPrompt(const UiState& ui, std::chrono::steady_clock::time_point now) {
  const PendingDeletion& p = ui.edit.pending;
  if (p.what == PendingDeletion::What::nothing || now > p.until) return "";
  return std::string("Press ") + keysFor(p.what) + " again to delete " + p.text;
}

void beginRenameHead(UiState& ui) {
  if (!ui.app || ui.app->currentHead() >= ui.app->headCount()) return;
  ui.mode = HeadNameEntry;
  ui.typedText = ui.app->headNames()[ui.app->currentHead()];
  ui.edit.renaming = Renaming::head;
}

void beginRenameMuscle(UiState& ui) {
  if (!ui.app) return;
  ui.mode = MuscleNameEntry;
  ui.typedText = ui.app->muscleName();
  ui.edit.renaming = Renaming::muscle;
}

void commitRename(UiState& ui) {
  if (ui.typedText.empty()) return;
  DigitizerApplication& app = *ui.app;
  if (ui.edit.renaming == Renaming::head) {
    if (ui.typedText.size() > kMaxHeadNameBytes) {
      tellOperator(MessageKind::error, "The head name is too long (%zu bytes, at most %zu).\n",
                   ui.typedText.size(), kMaxHeadNameBytes);
      return;
    }
    const unsigned h = app.currentHead();
    const std::string old = app.headNames()[h];
    if (old != ui.typedText) {
      app.setHeadName(ui.typedText);
      tellOperator(MessageKind::success, "Renamed head %u from \"%s\" to \"%s\". %s\n", h + 1,
                   old.c_str(), ui.typedText.c_str(), kUndoHint);
    }
  } else {
    const std::string problem = muscleNameProblem(ui.typedText);
    if (!problem.empty()) {
      tellOperator(MessageKind::error, "%s\n", problem.c_str());
      return;
    }
    const std::string old = app.muscleName();
    if (old != ui.typedText) {
      app.setMuscleName(ui.typedText);
      // what is written stays where it is; only later saves follow the new name
      tellOperator(MessageKind::success,
                   "Renamed the muscle from \"%s\" to \"%s\": its files are saved in the folder "
                   "\"%s\" from now on. %s\n",
                   old.c_str(), ui.typedText.c_str(), muscleFolder(ui.typedText).c_str(),
                   kUndoHint);
    }
  }
  cancelRename(ui);
}

void cancelRename(UiState& ui) {
  ui.edit.renaming = Renaming::none;
  ui.typedText.clear();
  ui.mode = Normal;
}
