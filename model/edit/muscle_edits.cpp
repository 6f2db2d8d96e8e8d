// editing above the point: deleting a fibre, a layer or a head, moving a fibre to another
// layer, renaming, and undoing and redoing each change through the edit history. every
// change is made by the same operations its undo reverses.
#include <algorithm>
#include <utility>

#include "model/edit/muscle_editor.h"
#include "model/operator_messages.h"
#include "model/reference_frame.h"

void MuscleEditor::setMuscleName(const std::string& name) {
  // revision_ moves on every call, even when the muscle already has this name; muscleRevision_ and
  // the history change only when the name differs.
  ++revision_;
  if (name == muscle_.name) return;
  ++muscleRevision_;
  // the words before the change: the operation takes the old name with it
  std::string what =
      formatText("renamed the muscle from \"%s\" to \"%s\"", muscle_.name.c_str(), name.c_str());
  // Performing the Name op swaps the new name into the muscle and leaves the old one in the op, so
  // undoing it is the same swap again. With recording() off, the rename still happens but is not
  // kept.
  commit(std::move(what), selection_, edit::Name{edit::kMuscleName, name});
}

// Packs the ops into one step. Its before is the selection passed in and its after is selection_
// as it stands now, so callers must finish moving the selection before calling. Steps forgotten by
// depth are reported once; steps forgotten to bound memory are reported each time.
void MuscleEditor::record(std::string what, Selection before, std::vector<edit::Op> ops) {
  const Forgotten f =
      history_.record({std::move(what), before, selection_, std::move(ops)}, muscle_);
  if (f.steps == 0) return;
  // the operator learns once that the history has reached its depth, and every time it
  // lets go of steps for their memory (a load, a large deletion)
  if (f.forMemory) {
    // f.bytes divided by 1 << 20 gives MiB, so 3145728 bytes prints 3.0. newestWhat holds the
    // words of the last step forgotten, the newest of those lost.
    tellOperatorAbout(MessageTopic::history, MessageKind::info,
                      "Undo history at its memory limit: the oldest %s (%.1f MiB, up to \"%s\") "
                      "can no longer be undone.\n",
                      counted(f.steps, "step").c_str(), double(f.bytes) / (1 << 20),
                      f.newestWhat.c_str());
  } else if (!toldHistoryFull_) {
    // The latch is set only here, so later trims by depth stay quiet.
    toldHistoryFull_ = true;
    tellOperatorAbout(MessageTopic::history, MessageKind::info,
                      "Undo history full: the oldest steps are forgotten; the last %zu can be "
                      "undone.\n",
                      history_.undoable());
  }
}

// Wraps a single op as a one-op step.
void MuscleEditor::record(std::string what, Selection before, edit::Op op) {
  std::vector<edit::Op> ops;
  edit::keep(ops, std::move(op));
  record(std::move(what), before, std::move(ops));
}

// The op is performed before it is recorded, because only then does its stash or swapped value
// hold what the change replaced, which undo needs.
void MuscleEditor::commit(std::string what, Selection before, edit::Op op) {
  edit::perform(op, muscle_);
  if (recording()) record(std::move(what), before, std::move(op));
}

// a selection the muscle no longer has falls back to the nearest one it has
void MuscleEditor::setSelection(Selection s) {
  // With no heads there is nothing to point at, and the selection resets to its default.
  if (muscle_.heads.empty()) {
    selection_ = {};
    return;
  }
  Selection& c = selection_;
  // Each level is clamped to its last index in turn, the layer within the already clamped head.
  // Asking for head 5 of a three-head muscle gives head index 2.
  c.head = std::min<unsigned>(s.head, headCount() - 1);
  c.layer = std::min<unsigned>(s.layer, layerCount(c.head) - 1);
  c.fibre = std::min<unsigned>(s.fibre, fibreCount(c.head, c.layer) - 1);
}

// Points the selection at the first empty fibre of the current layer: fibres of 5, 0 and 3 points
// give fibre 1. With no empty fibre (5 and 3 points), an empty one is appended at index 2 through
// ops, so undoing the step removes it too.
void MuscleEditor::selectFirstEmptyFibre(std::vector<edit::Op>& ops) {
  const Selection at = selection_;
  const std::vector<Fibre>& fibres = muscle_.heads[at.head].layers[at.layer].fibres;
  for (std::size_t i = 0; i < fibres.size(); ++i) {
    if (fibres[i].empty()) {
      selection_.fibre = unsigned(i);
      return;
    }
  }
  selection_.fibre = unsigned(fibres.size());
  // removes is false, so performing this slot puts its empty stash at the end of the layer.
  edit::perform(ops, edit::FibreSlot{at.head, at.layer, selection_.fibre, {}, false}, muscle_);
}

void MuscleEditor::removeCurrentFibre(std::vector<edit::Op>& ops) {
  const Selection at = selection_;
  // removes is true, so performing takes the fibre out of the layer into the op's stash, which is
  // what undo puts back.
  edit::perform(ops, edit::FibreSlot{at.head, at.layer, at.fibre, {}, true}, muscle_);
  selectFirstEmptyFibre(ops);
}

MuscleEditor::EditOutcome MuscleEditor::deleteCurrentFibre() {
  if (!hasCurrentFibre()) return {false, "There is no fibre to delete."};
  // The place and point count are read before removal, while the selection still names the fibre.
  const std::string place = fibrePlace(selection_.head, selection_.layer, selection_.fibre);
  const std::size_t points = currentFibreRef().size();
  if (points == 0) return {false, "Nothing deleted: " + place + " holds no point."};
  changed();
  const Selection before = selection_;
  std::vector<edit::Op> ops;
  // The removal and any new empty fibre land in one ops list, recorded as a single step, so one
  // undo restores both.
  removeCurrentFibre(ops);
  std::string what = "deleted " + place + " (" + counted(points, "point") + ")";
  if (recording()) record(what, before, std::move(ops));
  return {true, std::move(what)};
}

// An empty string means the deletion may go ahead; otherwise the text says why not.
std::string MuscleEditor::layerDeletionRefusal() const {
  if (selection_.head >= muscle_.heads.size() || selection_.layer >= layerCount(selection_.head))
    return "There is no layer to delete.";
  // A head's last layer is never deleted here; the head itself must go.
  if (layerCount(selection_.head) == 1)
    return formatText(
        "Nothing deleted: layer 1 is the only layer of head %u; delete the "
        "head instead.",
        selection_.head + 1);
  return "";
}

std::string MuscleEditor::headDeletionRefusal() const {
  if (selection_.head >= muscle_.heads.size()) return "There is no head to delete.";
  // The muscle keeps at least one head; undo holds to the same rule.
  if (muscle_.heads.size() == 1) return "Nothing deleted: the muscle keeps its last head.";
  return "";
}

MuscleEditor::EditOutcome MuscleEditor::deleteCurrentLayer() {
  std::string refusal = layerDeletionRefusal();
  if (!refusal.empty()) return {false, std::move(refusal)};
  changed();
  const Selection before = selection_;
  // Counted before the layer is taken out. tally counts only fibres holding points, but every
  // point.
  const MuscleTally t = tally(muscle_.heads[selection_.head].layers[selection_.layer]);
  std::vector<edit::Op> ops;
  edit::perform(ops, edit::LayerSlot{selection_.head, selection_.layer, {}, true}, muscle_);
  // The selection steps back to the previous layer. Deleting layer index 0 leaves 0, which now
  // names the layer that followed it.
  selection_.layer = selection_.layer > 0 ? selection_.layer - 1 : 0;
  selectFirstEmptyFibre(ops);
  std::string what = "deleted " + layerPlace(before.head, before.layer) + " (" +
                     counted(t.fibres, "fibre") + ", " + counted(t.points, "point") + ")";
  if (recording()) record(what, before, std::move(ops));
  return {true, std::move(what)};
}

MuscleEditor::EditOutcome MuscleEditor::deleteCurrentHead() {
  std::string refusal = headDeletionRefusal();
  if (!refusal.empty()) return {false, std::move(refusal)};
  changed();
  const Selection before = selection_;
  const MuscleTally t = tally(muscle_.heads[selection_.head]);
  // Copied, since taking the head moves its name into the op.
  const std::string name = muscle_.heads[selection_.head].name;
  std::vector<edit::Op> ops;
  edit::perform(ops, edit::HeadSlot{selection_.head, {}, true}, muscle_);
  // The selection falls to the previous head, or stays at 0 (the former second head) when the
  // first is deleted, and then to that head's last layer.
  selection_.head = selection_.head > 0 ? selection_.head - 1 : 0;
  selection_.layer = layerCount(selection_.head) - 1;
  selectFirstEmptyFibre(ops);
  std::string what = formatText("deleted head %u \"%s\" (", before.head + 1, name.c_str()) +
                     counted(t.layers, "layer") + ", " + counted(t.fibres, "fibre") + ", " +
                     counted(t.points, "point") + ")";
  if (recording()) record(what, before, std::move(ops));
  return {true, std::move(what)};
}

MuscleEditor::EditOutcome MuscleEditor::moveCurrentFibre(int towards) {
  if (!hasCurrentFibre()) return {false, "There is no fibre to move."};
  const Selection before = selection_;
  const std::string place = fibrePlace(before.head, before.layer, before.fibre);
  if (currentFibreRef().empty()) return {false, "Nothing moved: " + place + " holds no point."};
  // Only the sign of towards counts. A move past the first or last layer of the head is refused
  // before anything changes.
  if ((towards < 0 && before.layer == 0) ||
      (towards > 0 && before.layer + 1 >= layerCount(before.head)))
    return {false, formatText("Nothing moved: layer %u is the %s layer of head %u.",
                              before.layer + 1, towards < 0 ? "first" : "last", before.head + 1)};
  changed();
  const unsigned target = towards < 0 ? before.layer - 1 : before.layer + 1;
  std::vector<edit::Op> ops;
  edit::perform(ops, edit::FibreSlot{before.head, before.layer, before.fibre, {}, true}, muscle_);
  // the same place on the specimen: out of the old layer's frame, into the new one's
  const std::vector<Layer>& layers = muscle_.heads[before.head].layers;
  // Copied rather than moved, because the first op's stash must keep the old-frame points that
  // undo puts back unchanged.
  Fibre moved = std::get<edit::FibreSlot>(ops.back()).stash;
  for (Point3& p : moved)
    p = expressInFrame(layers[target].frame, frameToModel(layers[before.layer].frame, p));
  // a layer keeps at least one fibre
  if (layers[before.layer].fibres.empty()) {
    // Recorded like the other ops, so undo takes this filler fibre out before putting the moved
    // one back at its old index.
    edit::perform(ops, edit::FibreSlot{before.head, before.layer, 0, {}, false}, muscle_);
  }
  // before the open (empty) fibre at the target layer's end, so it stays the open one
  const std::vector<Fibre>& to = layers[target].fibres;
  // Target fibres of 4 and 0 points give at = 1, placing the moved fibre before the open one.
  // Fibres of 4 and 2 points give at = 2, appending it.
  const unsigned at = to.back().empty() ? unsigned(to.size() - 1) : unsigned(to.size());
  edit::perform(ops, edit::FibreSlot{before.head, target, at, std::move(moved), false}, muscle_);
  selection_.layer = target;
  selection_.fibre = at;
  std::string what = "moved " + place + " to " + fibrePlace(before.head, target, at);
  if (recording()) record(what, before, std::move(ops));
  return {true, std::move(what)};
}

MuscleEditor::EditOutcome MuscleEditor::undo() {
  // The step's ops are undone newest first, and the step moves to the redo list; the pointer
  // refers into that list.
  const EditStep* step = history_.undo(muscle_);
  if (!step) return {false, "Nothing to undo."};
  // revision_ advances even when the undo is taken back below.
  ++revision_;
  if (muscle_.heads.empty()) {
    // the first head stays: without one the window would ask for a new head at once
    history_.redo(muscle_);
    return {false, "Nothing more to undo: the muscle keeps its first head."};
  }
  ++muscleRevision_;
  // The selection returns to where it was before the step, clamped to what the muscle now has.
  setSelection(step->before);
  // a rename undone goes from the new name back to the old: its own words would say the
  // opposite
  const auto* name = step->ops.size() == 1 ? std::get_if<edit::Name>(&step->ops[0]) : nullptr;
  // After the undo swap, the op holds the newer name and the muscle the older. Renaming A to B and
  // undoing gives from "B" back to "A".
  if (name && name->head == edit::kMuscleName)
    return {true, formatText("renamed the muscle from \"%s\" back to \"%s\"", name->other.c_str(),
                             muscle_.name.c_str())};
  if (name && name->head < muscle_.heads.size())
    return {true, formatText("renamed head %u from \"%s\" back to \"%s\"", name->head + 1,
                             name->other.c_str(), muscle_.heads[name->head].name.c_str())};
  // Every other step reports the words recorded when it was made.
  return {true, step->what};
}

MuscleEditor::EditOutcome MuscleEditor::redo() {
  // The ops are performed again in their recorded order.
  const EditStep* step = history_.redo(muscle_);
  if (!step) return {false, "Nothing to redo."};
  changed();
  // The selection returns to where the step left it.
  setSelection(step->after);
  return {true, step->what};
}
