#pragma once
// the editor: one muscle, the selection that editing acts on, the edit history and the
// counts that tell the window and the saving what changed. every change to the muscle goes
// through here and is recorded as one step (model/edit/edit_history.h) by moving whole
// parts out and back, never by copying the muscle. it knows nothing of the arm: capture
// (model/capture/capture.h) turns stylus samples into calls of addPoint, addFibre and
// setReferencePoint.
//
// operations that act on the current selection do nothing while the muscle has no head;
// operations given an index out of range do nothing (or answer 0 / false). the one
// exception is selectFibre, which keeps any index: while no fibre has it, the operations
// on the current fibre do nothing.
#include <cstdint>
#include <string>

#include "model/edit/edit_history.h"
#include "model/muscle/muscle.h"

class MuscleEditor {
 public:
  MuscleEditor() = default;
  MuscleEditor(const MuscleEditor&) = delete;
  MuscleEditor& operator=(const MuscleEditor&) = delete;

  const Muscle& muscle() const { return muscle_; }
  unsigned headCount() const { return unsigned(muscle_.heads.size()); }
  unsigned layerCount(unsigned head) const { return ::layerCount(muscle_, head); }
  unsigned fibreCount(unsigned head, unsigned layer) const {
    return ::fibreCount(muscle_, head, layer);
  }
  unsigned currentHead() const { return selection_.head; }
  unsigned currentLayer() const { return selection_.layer; }
  unsigned currentFibre() const { return selection_.fibre; }
  Selection selection() const { return selection_; }

  void selectFibre(unsigned index);
  void selectLayer(unsigned index);
  void selectHead(unsigned index);
  void addHead();
  void addLayer();
  void addFibre();
  // p in model axes: stored in the current layer's frame
  void addPoint(Point3 p);
  void deleteLastPoint();

  const std::string& muscleName() const { return muscle_.name; }
  void setMuscleName(const std::string& name);
  void setHeadName(const std::string& name);
  bool showsAllLayers(unsigned head) const;
  void setShowAllLayers(unsigned head, bool show);

  void setReferencePoint(unsigned head, unsigned layer, unsigned index, Point3 p);
  // the current layer's frame (none while there is no layer: p unchanged)
  Point3 toReferenceFrame(Point3 p) const;

  // counts every change to the muscle (names, heads, layers, fibres, points, reference
  // points, selection, layer visibility); equal counts mean nothing was changed, so
  // saving and drawing can tell whether there is news
  std::uint64_t revision() const { return revision_; }
  // counts the changes to the muscle alone (what a point file holds but the view centre):
  // selecting, showing or hiding layers leave it; equal counts mean there is nothing new
  // to save
  std::uint64_t muscleRevision() const { return muscleRevision_; }
  // counts the times the whole muscle was replaced (a load, a clear): what was known of the
  // muscle before, outside it, no longer applies
  std::uint64_t replacements() const { return replacements_; }

  // the last change to the model, when it was a point appended to a fibre: lets the
  // drawing add that point to a cached picture instead of drawing everything again
  struct AppendedPoint {
    std::uint64_t revision = 0;  // the revision the append made (0: none yet)
    unsigned head = 0, layer = 0, fibre = 0;
  };
  AppendedPoint lastAppendedPoint() const { return lastAppend_; }

  // a loaded muscle replaces this one as one step (the one on screen waits in it for an
  // undo); its last head, layer and fibre become current
  void takeMuscle(Muscle loaded);
  void clearMuscle();
  // removes the last head (a head whose name entry was cancelled) and makes the last of
  // the others current
  void removeLastHead();

  // landmarks touched with the stylus (model/edit/landmark_edits.cpp): recorded in model
  // axes, replacing one of the same name, as one step of the history; setLandmarks is the
  // reader's (no step)
  const Landmarks& landmarks() const { return muscle_.landmarks; }
  void recordLandmark(const std::string& name, Point3 p);
  void setLandmarks(Landmarks landmarks);

  // editing above the point, each change a step of the history (model/edit/muscle_edits.cpp).
  // done: the muscle changed, and `what` says how ("deleted fibre 3 of layer 2 of head 1
  // (12 points)"); otherwise `what` says why nothing changed
  struct EditOutcome {
    bool done = false;
    std::string what;
  };
  // the current fibre goes; the layer's first empty fibre becomes current, or a new one
  EditOutcome deleteCurrentFibre();
  // the current layer goes (not a head's only layer); the layer before it becomes current
  EditOutcome deleteCurrentLayer();
  // the current head goes (never the last); the head before it becomes current
  EditOutcome deleteCurrentHead();
  // why the current layer or head cannot go, in words for the operator; "" when it can
  std::string layerDeletionRefusal() const;
  std::string headDeletionRefusal() const;
  // the current fibre goes to the previous (-1) or next (+1) layer of its head, its points
  // re-expressed from the old layer's frame into the new one's, and stays current there
  EditOutcome moveCurrentFibre(int towards);
  // every change to the muscle can be undone and redone, step by step; an undo that would
  // leave the muscle without a head is not done
  EditOutcome undo();
  EditOutcome redo();
  EditHistory& history() { return history_; }

 private:
  void setSelection(Selection s);
  bool recording() const { return history_.keeps(); }
  // the one way a change is recorded: its operations, each already done to the muscle by
  // edit::perform, become the newest step with the words that name it
  void record(std::string what, Selection before, std::vector<edit::Op> ops);
  void record(std::string what, Selection before, edit::Op op);
  // performs op and records it as a step of its own (when the history keeps steps)
  void commit(std::string what, Selection before, edit::Op op);
  // removes the current fibre and makes the layer's first empty fibre current (a new one
  // when there is none), adding what it did to ops
  void removeCurrentFibre(std::vector<edit::Op>& ops);
  void selectFirstEmptyFibre(std::vector<edit::Op>& ops);
  bool hasCurrentFibre() const;
  Fibre& currentFibreRef() {
    return muscle_.heads[selection_.head].layers[selection_.layer].fibres[selection_.fibre];
  }
  void changed() { ++revision_, ++muscleRevision_; }

  Muscle muscle_;
  Selection selection_;
  AppendedPoint lastAppend_;
  std::uint64_t revision_ = 0;
  std::uint64_t muscleRevision_ = 0;
  std::uint64_t replacements_ = 0;
  EditHistory history_;
  bool toldHistoryFull_ = false;  // the operator knows the history forgets its oldest steps
};
