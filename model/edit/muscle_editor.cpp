// building the muscle up: heads, layers, fibres and points, names, reference points, and
// whole muscles loaded or cleared. each change is an operation performed on the muscle and
// kept as a step (record, model/edit/muscle_edits.cpp).
#include "model/edit/muscle_editor.h"

#include <utility>

#include "model/reference_frame.h"

bool MuscleEditor::hasCurrentFibre() const {
  // fibreCount answers 0 for a head or layer out of range, so this is false then
  return selection_.fibre < fibreCount(selection_.head, selection_.layer);
}

void MuscleEditor::selectFibre(unsigned index) {
  ++revision_;
  // revision counts even when nothing changes; any index is kept
  if (muscle_.heads.empty()) return;
  selection_.fibre = index;
}

void MuscleEditor::selectLayer(unsigned index) {
  ++revision_;
  const Selection before = selection_;
  if (before.head >= muscle_.heads.size() || index >= layerCount(before.head)) return;
  // decided before anything changes, from the fibre being left
  const bool finishes = hasCurrentFibre() && !currentFibreRef().empty();
  edit::Op finish =
      edit::FibreSlot{before.head, before.layer, fibreCount(before.head, before.layer), {}, false};
  if (finishes) {
    edit::perform(finish, muscle_);
    ++muscleRevision_;
  }
  selection_.layer = index;
  // the new layer's last fibre becomes current
  selection_.fibre = fibreCount(before.head, index) - 1;
  if (finishes && recording())
    record(
        "finished " + fibrePlace(before.head, before.layer, before.fibre) + " on leaving the layer",
        before, std::move(finish));
}

void MuscleEditor::selectHead(unsigned index) {
  ++revision_;
  if (index >= muscle_.heads.size()) return;
  selection_.head = index;
  // the head's last layer, and that layer's last fibre, become current
  selection_.layer = layerCount(index) - 1;
  selection_.fibre = fibreCount(index, selection_.layer) - 1;
}

void MuscleEditor::addHead() {
  changed();
  const Selection before = selection_;
  const unsigned added = headCount();
  // appended at index headCount, after the existing heads
  edit::Op op = edit::HeadSlot{added, newHead(muscle_), false};
  edit::perform(op, muscle_);
  selection_ = {added, 0, 0};
  if (recording()) record(formatText("added head %u", added + 1), before, std::move(op));
}

void MuscleEditor::addLayer() {
  ++revision_;
  const Selection before = selection_;
  if (before.head >= muscle_.heads.size()) return;
  ++muscleRevision_;
  std::vector<edit::Op> ops;
  // a fibre with points is finished by opening an empty one after it (not made current)
  if (hasCurrentFibre() && !currentFibreRef().empty())
    edit::perform(ops,
                  edit::FibreSlot{
                      before.head, before.layer, fibreCount(before.head, before.layer), {}, false},
                  muscle_);
  const unsigned added = layerCount(before.head);
  edit::perform(ops, edit::LayerSlot{before.head, added, newLayer(muscle_), false}, muscle_);
  selection_.layer = added;
  selection_.fibre = 0;
  // both ops form one step; an undo takes the layer away first, then the empty fibre
  if (recording()) record("added " + layerPlace(before.head, added), before, std::move(ops));
}

void MuscleEditor::addFibre() {
  ++revision_;
  const Selection before = selection_;
  if (muscle_.heads.empty() || before.layer >= layerCount(before.head)) return;
  ++muscleRevision_;
  const unsigned added = fibreCount(before.head, before.layer);
  edit::Op op = edit::FibreSlot{before.head, before.layer, added, {}, false};
  // the words name the fibre being finished, not the empty one now current
  edit::perform(op, muscle_);
  selection_.fibre = added;
  if (recording())
    record("finished " + fibrePlace(before.head, before.layer, before.fibre), before,
           std::move(op));
}

void MuscleEditor::addPoint(Point3 p) {
  ++revision_;
  if (!hasCurrentFibre()) return;
  ++muscleRevision_;
  const Selection at = selection_;
  // stored in the current layer's frame, not in model axes
  edit::Op op = edit::Points{at.head, at.layer, at.fibre, 1, {toReferenceFrame(p)}, false};
  edit::perform(op, muscle_);
  // the revision this call made, which the drawing compares with revision()
  lastAppend_ = {revision_, at.head, at.layer, at.fibre};
  if (recording())
    record(formatText("captured point %zu of ", currentFibreRef().size()) +
               fibrePlace(at.head, at.layer, at.fibre),
           at, std::move(op));
}

void MuscleEditor::deleteLastPoint() {
  ++revision_;
  if (!hasCurrentFibre() || currentFibreRef().empty()) return;
  ++muscleRevision_;
  const Selection before = selection_;
  const std::string place = fibrePlace(before.head, before.layer, before.fibre);
  std::vector<edit::Op> ops;
  // a fibre of two or more points loses its last one; a fibre of one goes whole through
  // removeCurrentFibre
  if (currentFibreRef().size() >= 2) {
    edit::perform(ops, edit::Points{before.head, before.layer, before.fibre, 1, {}, true}, muscle_);
    if (recording()) record("deleted the last point of " + place, before, std::move(ops));
    return;
  }
  removeCurrentFibre(ops);
  if (recording()) record("deleted " + place + " with its one point", before, std::move(ops));
}

void MuscleEditor::setHeadName(const std::string& name) {
  ++revision_;
  const unsigned head = selection_.head;
  // an unchanged name makes no step and no revision of the muscle
  if (head >= muscle_.heads.size() || muscle_.heads[head].name == name) return;
  ++muscleRevision_;
  edit::Op op = edit::Name{head, name};
  edit::perform(op, muscle_);
  if (!recording()) return;
  // after the swap, other holds the old name
  const std::string& was = std::get<edit::Name>(op).other;
  // the name typed for a head just added belongs to its adding
  EditStep* last = history_.newest();
  const auto* added =
      last && !last->ops.empty() ? std::get_if<edit::HeadSlot>(&last->ops.back()) : nullptr;
  // joins only when the newest step ended by adding this head and it had no name yet: "added head
  // 2", then typing "x" makes the one step "added head 2 "x"", and one undo takes both back
  if (added && !added->removes && added->head == head && was.empty()) {
    history_.joinNewest(std::move(op), formatText("added head %u \"%s\"", head + 1, name.c_str()));
    return;
  }
  // the words before the call: its arguments may be built in any order, and the operation
  // moved into one of them takes the old name with it
  std::string what =
      formatText("renamed head %u from \"%s\" to \"%s\"", head + 1, was.c_str(), name.c_str());
  record(std::move(what), selection_, std::move(op));
}

bool MuscleEditor::showsAllLayers(unsigned head) const {
  return head < muscle_.heads.size() && muscle_.heads[head].showAllLayers;
}

// a way of looking, not a change to the muscle: no step, nothing to save
void MuscleEditor::setShowAllLayers(unsigned head, bool show) {
  ++revision_;
  if (head < muscle_.heads.size()) muscle_.heads[head].showAllLayers = show;
}

void MuscleEditor::setReferencePoint(unsigned head, unsigned layer, unsigned index, Point3 p) {
  ++revision_;
  // layerCount answers 0 for a head out of range, so this covers the head as well
  if (layer >= layerCount(head) || index > 2) return;
  ++muscleRevision_;
  edit::Op op = edit::FramePoint{head, layer, index, p};
  edit::perform(op, muscle_);
  if (recording())
    record(formatText("set reference point %u of ", index + 1) + layerPlace(head, layer),
           selection_, std::move(op));
}

Point3 MuscleEditor::toReferenceFrame(Point3 p) const {
  if (selection_.layer >= layerCount(selection_.head)) return p;
  return expressInFrame(muscle_.heads[selection_.head].layers[selection_.layer].frame, p);
}

void MuscleEditor::takeMuscle(Muscle loaded) {
  changed();
  ++replacements_;
  const Selection before = selection_;
  // read before the swap replaces muscle_.name
  const std::string was = muscle_.name;
  // swapped, not copied: the muscle that was on screen waits in the step for an undo
  edit::Op op = edit::WholeMuscle{std::move(loaded)};
  edit::perform(op, muscle_);
  selection_ = {};
  if (!muscle_.heads.empty()) {
    // an empty loaded muscle leaves the selection at all zeros
    const unsigned head = headCount() - 1, layer = layerCount(head) - 1;
    selection_ = {head, layer, fibreCount(head, layer) - 1};
  }
  if (recording())
    record(formatText("loaded muscle \"%s\" over muscle \"%s\"", muscle_.name.c_str(), was.c_str()),
           before, std::move(op));
}

void MuscleEditor::removeLastHead() {
  ++revision_;
  if (muscle_.heads.empty()) return;
  ++muscleRevision_;
  const unsigned last = headCount() - 1;
  // a head that is still only its adding goes with its step, leaving nothing to redo
  const EditStep* newest = history_.newest();
  const auto* added =
      newest && !newest->ops.empty() ? std::get_if<edit::HeadSlot>(&newest->ops.front()) : nullptr;
  const Selection before = selection_;
  edit::Op op = edit::HeadSlot{last, {}, true};
  // the newest step added exactly this head, so undoing that step removes the head and leaves no
  // step behind
  const bool onlyAdded = added && !added->removes && added->head == last;
  if (onlyAdded)
    history_.dropNewest(muscle_);
  else
    edit::perform(op, muscle_);
  if (muscle_.heads.empty())
    selection_ = {};
  else
    selectHead(headCount() - 1);
  // a dropped step records nothing new
  if (!onlyAdded && recording())
    record(formatText("removed head %u", last + 1), before, std::move(op));
}

void MuscleEditor::clearMuscle() {
  changed();
  ++replacements_;
  // the name stays; everything else waits in the step
  edit::Op op = edit::WholeMuscle{Muscle{muscle_.name, {}, {}}};
  edit::perform(op, muscle_);
  if (recording()) record("cleared the muscle", selection_, std::move(op));
}
