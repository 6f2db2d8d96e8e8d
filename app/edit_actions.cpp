#include "app/edit_actions.h"

#include <cctype>

#include "app/actions.h"
#include "files/muscle_folder.h"
#include "files/path_parts.h"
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

// where the muscle as it is now stands on disk, read before an edit
struct StateBefore {
  bool unsaved = false;     // no file holds it
  bool onlyInNext = false;  // only the file the next autosave would overwrite holds it
};

StateBefore stateBefore(const UiState& ui) {
  return {hasUnsavedChanges(ui),
          !ui.saveStatus.failing && fileNameOf(ui.saveStatus.lastPath) == ui.recovery.next()};
}

using Step = Outcome (DigitizerApplication::*)();

// an edit done is saved at once, and the muscle as it was before stays in the other
// recovery file: when no file held it, the edit is taken back for a moment (undo and redo
// are exact) and that state saved first; when only the next file held it, the saves
// alternate past it. a refused edit writes nothing. then the operator is told
void finish(UiState& ui, const StateBefore& before, const Outcome& r, Step back, Step forth,
            const std::string& done, const char* hint) {
  if (!r.done) {
    tellOperator(MessageKind::info, "%s\n", r.what.c_str());
    return;
  }
  DigitizerApplication& app = *ui.app;
  if (before.unsaved) {
    if ((app.*back)().done) {
      autosave(ui);
      (app.*forth)();
    }
  } else if (before.onlyInNext) {
    ui.recovery.skip();
  }
  autosave(ui);
  tellOperator(MessageKind::success, "%s. %s\n", done.c_str(), hint);
}

void runEdit(UiState& ui, Outcome (DigitizerApplication::*change)()) {
  if (!ui.app || ui.app->headCount() == 0) return;
  const StateBefore before = stateBefore(ui);
  const Outcome r = ((*ui.app).*change)();
  finish(ui, before, r, &DigitizerApplication::undo, &DigitizerApplication::redo, sentence(r.what),
         kUndoHint);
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
  if (p.what != PendingDeletion::What::nothing)
    withdrawOperatorMessages(MessageTopic::confirmation);
  if (p.what == what && p.head == h && (!layer || p.layer == l) && now <= p.until) {
    p = PendingDeletion{};
    runEdit(ui, layer ? &DigitizerApplication::deleteCurrentLayer
                      : &DigitizerApplication::deleteCurrentHead);
    return;
  }
  p = PendingDeletion{};
  const std::string refusal = layer ? app.layerDeletionRefusal() : app.headDeletionRefusal();
  if (!refusal.empty()) {
    tellOperator(MessageKind::info, "%s\n", refusal.c_str());
    return;
  }
  if (layer) {
    const MuscleTally t = tally(app.heads()[h][l]);
    p.text =
        layerPlace(h, l) + ": " + counted(t.fibres, "fibre") + ", " + counted(t.points, "point");
  } else {
    const MuscleTally t = tally(app.heads()[h]);
    p.text = formatText("head %u \"%s\": ", h + 1, app.headNames()[h].c_str()) +
             counted(t.layers, "layer") + ", " + counted(t.fibres, "fibre") + ", " +
             counted(t.points, "point");
  }
  p.what = what;
  p.head = h;
  p.layer = l;
  p.until = now + kConfirmDeletionFor;
  // the question stays on screen as long as it can be answered, no longer
  tellOperatorFor(MessageTopic::confirmation, MessageKind::info, kConfirmDeletionFor,
                  "Press %s again within %lld seconds to delete %s.\n", keysFor(what),
                  static_cast<long long>(kConfirmDeletionFor.count()), p.text.c_str());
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
  const StateBefore before = stateBefore(ui);
  const Outcome r = ui.app->moveCurrentFibre(towards);
  finish(ui, before, r, &DigitizerApplication::undo, &DigitizerApplication::redo, sentence(r.what),
         kUndoHint);
}

void undoEdit(UiState& ui) {
  if (!ui.app) return;
  const StateBefore before = stateBefore(ui);
  const Outcome r = ui.app->undo();
  finish(ui, before, r, &DigitizerApplication::redo, &DigitizerApplication::undo,
         "Undid: " + r.what, kRedoHint);
}

void redoEdit(UiState& ui) {
  if (!ui.app) return;
  const StateBefore before = stateBefore(ui);
  const Outcome r = ui.app->redo();
  finish(ui, before, r, &DigitizerApplication::undo, &DigitizerApplication::redo,
         "Redid: " + r.what, kUndoHint);
}

void forgetPendingDeletion(UiState& ui) {
  if (ui.edit.pending.what == PendingDeletion::What::nothing) return;
  ui.edit.pending = PendingDeletion{};
  withdrawOperatorMessages(MessageTopic::confirmation);
}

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

namespace {
// a name the panels refuse, told; "" when it may be given
std::string nameProblem(const UiState& ui) {
  if (ui.edit.renaming == Renaming::head) {
    if (ui.typedText.size() <= kMaxHeadNameBytes) return "";
    return formatText("The head name is too long (%zu bytes, at most %zu).", ui.typedText.size(),
                      kMaxHeadNameBytes);
  }
  std::string problem = muscleNameProblem(ui.typedText);
  while (!problem.empty() && problem.back() == '\n') problem.pop_back();
  return problem;
}

// the rename itself: a step of the history like every edit, so it is saved and undone
// the same way
Outcome rename(UiState& ui) {
  DigitizerApplication& app = *ui.app;
  if (ui.edit.renaming == Renaming::head) {
    const unsigned h = app.currentHead();
    const std::string old = app.headNames()[h];
    if (old == ui.typedText) return {};
    app.setHeadName(ui.typedText);
    return {true, formatText("Renamed head %u from \"%s\" to \"%s\"", h + 1, old.c_str(),
                             ui.typedText.c_str())};
  }
  const std::string old = app.muscleName();
  if (old == ui.typedText) return {};
  app.setMuscleName(ui.typedText);
  // what is written stays where it is; this save and the later ones follow the new name
  return {true, formatText("Renamed the muscle from \"%s\" to \"%s\": its files are saved in the "
                           "folder \"%s\" from now on",
                           old.c_str(), ui.typedText.c_str(), muscleFolder(ui.typedText).c_str())};
}
}  // namespace

void commitRename(UiState& ui) {
  if (ui.typedText.empty()) return;
  const std::string problem = nameProblem(ui);
  if (!problem.empty()) {
    tellOperator(MessageKind::error, "%s\n", problem.c_str());
    return;
  }
  const StateBefore before = stateBefore(ui);
  const Outcome r = rename(ui);
  if (r.done)
    finish(ui, before, r, &DigitizerApplication::undo, &DigitizerApplication::redo, r.what,
           kUndoHint);
  cancelRename(ui);
}

void cancelRename(UiState& ui) {
  ui.edit.renaming = Renaming::none;
  ui.typedText.clear();
  ui.mode = Normal;
}
