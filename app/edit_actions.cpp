#include "app/edit_actions.h"

#include <cctype>

#include "app/actions.h"
#include "files/muscle_folder.h"
#include "files/path_parts.h"
#include "files/raw_file.h"
#include "model/operator_messages.h"

namespace {
using Outcome = MuscleEditor::EditOutcome;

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

using Step = Outcome (MuscleEditor::*)();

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
  MuscleEditor& editor = *ui.editor;
  if (before.unsaved) {
    if ((editor.*back)().done) {
      autosave(ui);
      (editor.*forth)();
    }
  } else if (before.onlyInNext) {
    ui.recovery.skip();
  }
  autosave(ui);
  tellOperator(MessageKind::success, "%s. %s\n", done.c_str(), hint);
}

void runEdit(UiState& ui, Outcome (MuscleEditor::*change)()) {
  if (!ui.editor || ui.editor->headCount() == 0) return;
  const StateBefore before = stateBefore(ui);
  const Outcome r = ((*ui.editor).*change)();
  finish(ui, before, r, &MuscleEditor::undo, &MuscleEditor::redo, sentence(r.what), kUndoHint);
}

const char* keysFor(PendingDeletion::What what) {
  return what == PendingDeletion::What::layer ? "Shift+Delete" : "Ctrl+Delete";
}

// the first press: what would go, and how to confirm; the second: the deletion
void confirmedDeletion(UiState& ui, PendingDeletion::What what,
                       std::chrono::steady_clock::time_point now) {
  const MuscleEditor& editor = *ui.editor;
  if (editor.headCount() == 0) return;
  const unsigned h = editor.currentHead(), l = editor.currentLayer();
  PendingDeletion& p = ui.edit.pending;
  const bool layer = what == PendingDeletion::What::layer;
  if (p.what != PendingDeletion::What::nothing)
    withdrawOperatorMessages(MessageTopic::confirmation);
  if (p.what == what && p.head == h && (!layer || p.layer == l) && now <= p.until) {
    p = PendingDeletion{};
    runEdit(ui, layer ? &MuscleEditor::deleteCurrentLayer : &MuscleEditor::deleteCurrentHead);
    return;
  }
  p = PendingDeletion{};
  const std::string refusal = layer ? editor.layerDeletionRefusal() : editor.headDeletionRefusal();
  if (!refusal.empty()) {
    tellOperator(MessageKind::info, "%s\n", refusal.c_str());
    return;
  }
  if (layer) {
    const MuscleTally t = tally(editor.muscle().heads[h].layers[l]);
    p.text =
        layerPlace(h, l) + ": " + counted(t.fibres, "fibre") + ", " + counted(t.points, "point");
  } else {
    const Head& head = editor.muscle().heads[h];
    const MuscleTally t = tally(head);
    p.text = formatText("head %u \"%s\": ", h + 1, head.name.c_str()) + counted(t.layers, "layer") +
             ", " + counted(t.fibres, "fibre") + ", " + counted(t.points, "point");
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

void deleteCurrentFibre(UiState& ui) { runEdit(ui, &MuscleEditor::deleteCurrentFibre); }

void deleteCurrentLayer(UiState& ui, std::chrono::steady_clock::time_point now) {
  confirmedDeletion(ui, PendingDeletion::What::layer, now);
}

void deleteCurrentHead(UiState& ui, std::chrono::steady_clock::time_point now) {
  confirmedDeletion(ui, PendingDeletion::What::head, now);
}

void moveCurrentFibre(UiState& ui, int towards) {
  if (!ui.editor || ui.editor->headCount() == 0) return;
  const StateBefore before = stateBefore(ui);
  const Outcome r = ui.editor->moveCurrentFibre(towards);
  finish(ui, before, r, &MuscleEditor::undo, &MuscleEditor::redo, sentence(r.what), kUndoHint);
}

void undoEdit(UiState& ui) {
  if (!ui.editor) return;
  const StateBefore before = stateBefore(ui);
  const Outcome r = ui.editor->undo();
  finish(ui, before, r, &MuscleEditor::redo, &MuscleEditor::undo, "Undid: " + r.what, kRedoHint);
}

void redoEdit(UiState& ui) {
  if (!ui.editor) return;
  const StateBefore before = stateBefore(ui);
  const Outcome r = ui.editor->redo();
  finish(ui, before, r, &MuscleEditor::undo, &MuscleEditor::redo, "Redid: " + r.what, kUndoHint);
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
  if (!ui.editor || ui.editor->currentHead() >= ui.editor->headCount()) return;
  ui.mode = HeadNameEntry;
  ui.typedText = ui.editor->muscle().heads[ui.editor->currentHead()].name;
  ui.edit.renaming = Renaming::head;
}

void beginRenameMuscle(UiState& ui) {
  if (!ui.editor) return;
  ui.mode = MuscleNameEntry;
  ui.typedText = ui.editor->muscleName();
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
  MuscleEditor& editor = *ui.editor;
  if (ui.edit.renaming == Renaming::head) {
    const unsigned h = editor.currentHead();
    const std::string old = editor.muscle().heads[h].name;
    if (old == ui.typedText) return {};
    editor.setHeadName(ui.typedText);
    return {true, formatText("Renamed head %u from \"%s\" to \"%s\"", h + 1, old.c_str(),
                             ui.typedText.c_str())};
  }
  const std::string old = editor.muscleName();
  if (old == ui.typedText) return {};
  editor.setMuscleName(ui.typedText);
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
  if (r.done) finish(ui, before, r, &MuscleEditor::undo, &MuscleEditor::redo, r.what, kUndoHint);
  cancelRename(ui);
}

void cancelRename(UiState& ui) {
  ui.edit.renaming = Renaming::none;
  ui.typedText.clear();
  ui.mode = Normal;
}
