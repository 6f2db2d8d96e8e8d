// editing above the point: deleting a fibre, a layer or a head, moving a fibre to another
// layer, renaming, and undoing and redoing each change through the edit history. every
// change is made by the same operations its undo reverses.
#include <algorithm>
#include <utility>

#include "model/digitizer_application.h"
#include "model/operator_messages.h"
#include "model/reference_frame.h"

void DigitizerApplication::setMuscleName(const std::string& name) {
  ++revision_;
  if (name == muscleName_) return;
  ++muscleRevision_;
  edit::Name op{edit::kMuscleName, muscleName_};
  muscleName_ = name;
  if (!recording()) return;
  // the words before the call: its arguments may be built in any order, and the operation
  // moved into one of them takes the old name with it
  std::string what =
      formatText("renamed the muscle from \"%s\" to \"%s\"", op.other.c_str(), name.c_str());
  record(std::move(what), selection(), std::move(op));
}

void DigitizerApplication::record(std::string what, Selection before, std::vector<edit::Op> ops) {
  const Forgotten f =
      history_.record({std::move(what), before, selection(), std::move(ops)}, heads_);
  if (f.steps == 0) return;
  // the operator learns once that the history has reached its depth, and every time it
  // lets go of steps for their memory (a load, a large deletion)
  if (f.forMemory) {
    tellOperatorAbout(MessageTopic::history, MessageKind::info,
                      "Undo history at its memory limit: the oldest %s (%.1f MiB, up to \"%s\") "
                      "can no longer be undone.\n",
                      counted(f.steps, "step").c_str(), double(f.bytes) / (1 << 20),
                      f.newestWhat.c_str());
  } else if (!toldHistoryFull_) {
    toldHistoryFull_ = true;
    tellOperatorAbout(MessageTopic::history, MessageKind::info,
                      "Undo history full: the oldest steps are forgotten; the last %zu can be "
                      "undone.\n",
                      history_.undoable());
  }
}

void DigitizerApplication::record(std::string what, Selection before, edit::Op op) {
  std::vector<edit::Op> ops;
  edit::keep(ops, std::move(op));
  record(std::move(what), before, std::move(ops));
}

// a selection the muscle no longer has falls back to the nearest one it has
void DigitizerApplication::setSelection(Selection s) {
  if (heads_.empty()) {
    currentHead_ = currentLayer_ = currentFibre_ = 0;
    return;
  }
  currentHead_ = std::min<unsigned>(s.head, unsigned(heads_.size() - 1));
  currentLayer_ = std::min<unsigned>(s.layer, layerCount(currentHead_) - 1);
  currentFibre_ = std::min<unsigned>(s.fibre, fibreCount(currentHead_, currentLayer_) - 1);
}

void DigitizerApplication::selectFirstEmptyFibre(std::vector<edit::Op>& ops) {
  const Layer& layer = heads_[currentHead_][currentLayer_];
  for (std::size_t i = 0; i < layer.size(); ++i) {
    if (layer[i].empty()) {
      currentFibre_ = std::uint32_t(i);
      return;
    }
  }
  currentFibre_ = std::uint32_t(layer.size());
  edit::perform(ops, edit::FibreSlot{currentHead_, currentLayer_, currentFibre_, {}, false},
                fields());
}

void DigitizerApplication::removeCurrentFibre(std::vector<edit::Op>& ops) {
  edit::perform(ops, edit::FibreSlot{currentHead_, currentLayer_, currentFibre_, {}, true},
                fields());
  selectFirstEmptyFibre(ops);
}

DigitizerApplication::EditOutcome DigitizerApplication::deleteCurrentFibre() {
  if (!hasCurrentFibre()) return {false, "There is no fibre to delete."};
  const std::string place = fibrePlace(currentHead_, currentLayer_, currentFibre_);
  const std::size_t points = currentFibreRef().size();
  if (points == 0) return {false, "Nothing deleted: " + place + " holds no point."};
  ++revision_;
  ++muscleRevision_;
  const Selection before = selection();
  std::vector<edit::Op> ops;
  removeCurrentFibre(ops);
  std::string what = "deleted " + place + " (" + counted(points, "point") + ")";
  if (recording()) record(what, before, std::move(ops));
  return {true, std::move(what)};
}

std::string DigitizerApplication::layerDeletionRefusal() const {
  if (currentHead_ >= heads_.size() || currentLayer_ >= layerCount(currentHead_))
    return "There is no layer to delete.";
  if (layerCount(currentHead_) == 1)
    return formatText(
        "Nothing deleted: layer 1 is the only layer of head %u; delete the "
        "head instead.",
        currentHead_ + 1);
  return "";
}

std::string DigitizerApplication::headDeletionRefusal() const {
  if (currentHead_ >= heads_.size()) return "There is no head to delete.";
  if (heads_.size() == 1) return "Nothing deleted: the muscle keeps its last head.";
  return "";
}

DigitizerApplication::EditOutcome DigitizerApplication::deleteCurrentLayer() {
  std::string refusal = layerDeletionRefusal();
  if (!refusal.empty()) return {false, std::move(refusal)};
  ++revision_;
  ++muscleRevision_;
  const Selection before = selection();
  const MuscleTally t = tally(heads_[currentHead_][currentLayer_]);
  std::vector<edit::Op> ops;
  edit::perform(ops, edit::LayerSlot{currentHead_, currentLayer_, {}, {}, true}, fields());
  currentLayer_ = currentLayer_ > 0 ? currentLayer_ - 1 : 0;
  selectFirstEmptyFibre(ops);
  std::string what = "deleted " + layerPlace(before.head, before.layer) + " (" +
                     counted(t.fibres, "fibre") + ", " + counted(t.points, "point") + ")";
  if (recording()) record(what, before, std::move(ops));
  return {true, std::move(what)};
}

DigitizerApplication::EditOutcome DigitizerApplication::deleteCurrentHead() {
  std::string refusal = headDeletionRefusal();
  if (!refusal.empty()) return {false, std::move(refusal)};
  ++revision_;
  ++muscleRevision_;
  const Selection before = selection();
  const MuscleTally t = tally(heads_[currentHead_]);
  const std::string name = headNames_[currentHead_];
  std::vector<edit::Op> ops;
  edit::perform(ops, edit::HeadSlot{currentHead_, {}, {}, true, {}, true}, fields());
  currentHead_ = currentHead_ > 0 ? currentHead_ - 1 : 0;
  currentLayer_ = layerCount(currentHead_) - 1;
  selectFirstEmptyFibre(ops);
  std::string what = formatText("deleted head %u \"%s\" (", before.head + 1, name.c_str()) +
                     counted(t.layers, "layer") + ", " + counted(t.fibres, "fibre") + ", " +
                     counted(t.points, "point") + ")";
  if (recording()) record(what, before, std::move(ops));
  return {true, std::move(what)};
}

DigitizerApplication::EditOutcome DigitizerApplication::moveCurrentFibre(int towards) {
  if (!hasCurrentFibre()) return {false, "There is no fibre to move."};
  const Selection before = selection();
  const std::string place = fibrePlace(before.head, before.layer, before.fibre);
  if (currentFibreRef().empty()) return {false, "Nothing moved: " + place + " holds no point."};
  const unsigned layers = layerCount(currentHead_);
  if ((towards < 0 && currentLayer_ == 0) || (towards > 0 && currentLayer_ + 1 >= layers))
    return {false, formatText("Nothing moved: layer %u is the %s layer of head %u.",
                              currentLayer_ + 1, towards < 0 ? "first" : "last", currentHead_ + 1)};
  ++revision_;
  ++muscleRevision_;
  const unsigned target = towards < 0 ? currentLayer_ - 1 : currentLayer_ + 1;
  std::vector<edit::Op> ops;
  edit::perform(ops, edit::FibreSlot{before.head, before.layer, before.fibre, {}, true}, fields());
  // the same place on the specimen: out of the old layer's frame, into the new one's
  const std::vector<ReferencePoints>& frames = referencePoints_[currentHead_];
  Fibre moved = std::get<edit::FibreSlot>(ops.back()).stash;
  for (Point3& p : moved) p = expressInFrame(frames[target], frameToModel(frames[before.layer], p));
  // a layer keeps at least one fibre
  if (heads_[currentHead_][before.layer].empty()) {
    edit::perform(ops, edit::FibreSlot{before.head, before.layer, 0, {}, false}, fields());
  }
  // before the open (empty) fibre at the target layer's end, so it stays the open one
  const Layer& to = heads_[currentHead_][target];
  const unsigned at = to.back().empty() ? unsigned(to.size() - 1) : unsigned(to.size());
  edit::perform(ops, edit::FibreSlot{before.head, target, at, std::move(moved), false}, fields());
  currentLayer_ = target;
  currentFibre_ = at;
  std::string what = "moved " + place + " to " + fibrePlace(before.head, target, at);
  if (recording()) record(what, before, std::move(ops));
  return {true, std::move(what)};
}

DigitizerApplication::EditOutcome DigitizerApplication::undo() {
  const EditStep* step = history_.undo(fields());
  if (!step) return {false, "Nothing to undo."};
  ++revision_;
  if (heads_.empty()) {
    // the first head stays: without one the window would ask for a new head at once
    history_.redo(fields());
    return {false, "Nothing more to undo: the muscle keeps its first head."};
  }
  ++muscleRevision_;
  setSelection(step->before);
  // a rename undone goes from the new name back to the old: its own words would say the
  // opposite
  const auto* name = step->ops.size() == 1 ? std::get_if<edit::Name>(&step->ops[0]) : nullptr;
  if (name && name->head == edit::kMuscleName)
    return {true, formatText("renamed the muscle from \"%s\" back to \"%s\"", name->other.c_str(),
                             muscleName_.c_str())};
  if (name && name->head < headNames_.size())
    return {true, formatText("renamed head %u from \"%s\" back to \"%s\"", name->head + 1,
                             name->other.c_str(), headNames_[name->head].c_str())};
  return {true, step->what};
}

DigitizerApplication::EditOutcome DigitizerApplication::redo() {
  const EditStep* step = history_.redo(fields());
  if (!step) return {false, "Nothing to redo."};
  ++revision_;
  ++muscleRevision_;
  setSelection(step->after);
  return {true, step->what};
}
