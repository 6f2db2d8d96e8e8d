#pragma once
// the edit history: every change to the muscle is kept as a step that can be undone and
// redone. a step holds only what it changed, as operations that each undo exactly: a
// deleted head is moved into its step, not copied, and moved back by the undo; a point
// captured costs the step a few indices.
#include <cstddef>
#include <deque>
#include <string>
#include <variant>
#include <vector>

#include "model/formatted_text.h"
#include "model/muscle/muscle.h"

// the current head, layer and fibre
struct Selection {
  unsigned head = 0, layer = 0, fibre = 0;
};

namespace edit {
// each operation is either done or undone; `removes` says which way "done" goes. what is
// not in the muscle at the moment (removed points, a removed fibre, layer or head) waits
// in `stash`; what is in the muscle is not kept twice.

// points at the end of a fibre
struct Points {
  unsigned head = 0, layer = 0, fibre = 0;
  std::size_t count = 0;
  Fibre stash;
  bool removes = false;
};
struct FibreSlot {
  unsigned head = 0, layer = 0, fibre = 0;
  Fibre stash;
  bool removes = false;
};
// a layer moves with its frame, a head with its name and its layers' frames
struct LayerSlot {
  unsigned head = 0, layer = 0;
  Layer stash;
  bool removes = false;
};
struct HeadSlot {
  unsigned head = 0;
  Head stash;
  bool removes = false;
};
// a name swapped with the one kept here, both ways; head kMuscleName: the muscle's name
constexpr unsigned kMuscleName = ~0u;
struct Name {
  unsigned head = 0;
  std::string other;
};
// a reference point swapped with the one kept here
struct FramePoint {
  unsigned head = 0, layer = 0, index = 0;
  Point3 other;
};
// the muscle's landmarks swapped with the ones kept here
struct LandmarkList {
  Landmarks other;
};
// the whole muscle swapped with the one kept here (a file loaded over it)
struct WholeMuscle {
  Muscle other;
};
using Op = std::variant<Points, FibreSlot, LayerSlot, HeadSlot, Name, FramePoint, WholeMuscle,
                        LandmarkList>;

// an operation given indices the muscle does not have changes nothing. `perform` does it
// to the muscle: the first time, and again when its step is redone; `undo` takes it back
void perform(Op& op, Muscle& m);
void undo(Op& op, Muscle& m);
// op kept at the end of ops; `perform` also does it to the muscle
Op& keep(std::vector<Op>& ops, Op op);
Op& perform(std::vector<Op>& ops, Op op, Muscle& m);
}  // namespace edit

// one change as the operator made it: its operations in the order they were done, the
// selection before and after, and what it was, in words ("deleted fibre 3 of layer 2 of
// head 1 (12 points)")
struct EditStep {
  std::string what;
  Selection before, after;
  std::vector<edit::Op> ops;
  std::size_t bytes = 0;  // what it holds in memory, as last counted (heldBytes)
};

// the memory a step holds: its record, and the points, fibres, layers, heads, names and
// whole muscles waiting in its operations
std::size_t heldBytes(const EditStep& step);

// what recording a step made the history forget, oldest first
struct Forgotten {
  std::size_t steps = 0;   // steps that can no longer be undone
  std::size_t bytes = 0;   // the memory they held
  bool forMemory = false;  // dropped to stay within the memory bound (else the step bound)
  std::string newestWhat;  // the newest of them, in words
};

class EditHistory {
 public:
  // hundreds of steps back; the oldest beyond this are forgotten
  static constexpr std::size_t kDefaultDepth = 1000;
  // the memory the steps may hold: this much, or for a large muscle this many times its
  // own size, so the last load or two of any muscle can still be undone while a day of
  // loads and deletions cannot pile up whole muscles
  static constexpr std::size_t kDefaultByteFloor = std::size_t(64) << 20;
  static constexpr std::size_t kMuscleMultiple = 2;

  // steps kept at most; 0 keeps none (a load's staging copy)
  void setDepth(std::size_t depth);
  bool keeps() const { return depth_ > 0; }
  // the memory floor (tests)
  void setByteFloor(std::size_t bytes) { byteFloor_ = bytes; }
  // a change already made in the muscle becomes the newest step; what was undone can no
  // longer be redone. the oldest steps go while there are more than the depth, or while
  // the steps hold more memory than the bound for `muscle` (the newest always stays)
  Forgotten record(EditStep step, const Muscle& muscle);
  // the newest step, which a change that belongs to it may join (null when none)
  EditStep* newest() { return done_.empty() ? nullptr : &done_.back(); }
  // a change that belongs to the newest step joins it, which is then described anew
  void joinNewest(edit::Op op, std::string what);
  // the newest step is undone and forgotten, with nothing to redo (a cancelled new head)
  void dropNewest(Muscle& m);
  // undoes the newest step and returns it (null when there is none)
  const EditStep* undo(Muscle& m);
  // redoes the step undone last and returns it (null when there is none)
  const EditStep* redo(Muscle& m);
  std::size_t undoable() const { return done_.size(); }
  std::size_t redoable() const { return undone_.size(); }
  // the memory the steps that can be undone hold
  std::size_t bytes() const { return doneBytes_; }
  void clear();

 private:
  void forgetOldest(Forgotten& f);

  std::size_t depth_ = kDefaultDepth;
  std::size_t byteFloor_ = kDefaultByteFloor;
  std::size_t doneBytes_ = 0;
  std::deque<EditStep> done_;
  std::vector<EditStep> undone_;  // the next to redo at the back
};

// the places a step's words name, numbered from 1 as the window shows them: "fibre 3 of
// layer 2 of head 1"
std::string fibrePlace(unsigned head, unsigned layer, unsigned fibre);
std::string layerPlace(unsigned head, unsigned layer);
// "1 point", "520 points"
std::string counted(std::size_t n, const char* noun);
