/*
 * Applies the history's operations to a muscle, and keeps the steps that can be undone and redone.
 * Points and slot operations carry what is out of the muscle in a stash and move it one way. Name,
 * frame point, landmark and whole-muscle operations swap with the value they hold, so one call
 * serves both ways. EditHistory keeps done steps in a deque, oldest at the front, and undone steps
 * in a vector that is redone from the back. A step's bytes are added to doneBytes_ as it enters
 * done_ and taken off as it leaves.
 */
#include "model/edit/edit_history.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace edit {
namespace {
std::vector<Fibre>* fibresAt(Muscle& m, unsigned h, unsigned l) {
  // null when the head or layer index is out of range; every caller treats null as "change
  // nothing"
  if (h >= m.heads.size() || l >= m.heads[h].layers.size()) return nullptr;
  return &m.heads[h].layers[l].fibres;
}
Fibre* fibreAt(Muscle& m, unsigned h, unsigned l, unsigned f) {
  std::vector<Fibre>* fibres = fibresAt(m, h, l);
  return fibres && f < fibres->size() ? &(*fibres)[f] : nullptr;
}

// puts the stash into the muscle, or takes it out into the stash
void put(Points& op, Muscle& m) {
  // a fibre that is not there leaves the stash untouched
  Fibre* f = fibreAt(m, op.head, op.layer, op.fibre);
  if (!f) return;
  f->insert(f->end(), op.stash.begin(), op.stash.end());
  op.stash.clear();
  // the points now live in the muscle, so the stash gives up its memory too
  op.stash.shrink_to_fit();
}
void take(Points& op, Muscle& m) {
  Fibre* f = fibreAt(m, op.head, op.layer, op.fibre);
  // too few points: nothing moves; e.g. a fibre of 5 with count 1 keeps 4, and point 5 goes into
  // the stash
  if (!f || f->size() < op.count) return;
  op.stash.assign(f->end() - std::ptrdiff_t(op.count), f->end());
  f->resize(f->size() - op.count);
}

void put(FibreSlot& op, Muscle& m) {
  std::vector<Fibre>* l = fibresAt(m, op.head, op.layer);
  // fibre equal to the count appends at the end; anything beyond changes nothing
  if (!l || op.fibre > l->size()) return;
  l->insert(l->begin() + op.fibre, std::move(op.stash));
  // the moved-from stash is given a defined empty value
  op.stash = Fibre();
}
void take(FibreSlot& op, Muscle& m) {
  std::vector<Fibre>* l = fibresAt(m, op.head, op.layer);
  if (!l || op.fibre >= l->size()) return;
  op.stash = std::move((*l)[op.fibre]);
  l->erase(l->begin() + op.fibre);
}

void put(LayerSlot& op, Muscle& m) {
  // as for fibres, layer may equal the count, which appends
  if (op.head >= m.heads.size() || op.layer > m.heads[op.head].layers.size()) return;
  std::vector<Layer>& layers = m.heads[op.head].layers;
  layers.insert(layers.begin() + op.layer, std::move(op.stash));
  op.stash = Layer();
}
void take(LayerSlot& op, Muscle& m) {
  if (op.head >= m.heads.size() || op.layer >= m.heads[op.head].layers.size()) return;
  std::vector<Layer>& layers = m.heads[op.head].layers;
  op.stash = std::move(layers[op.layer]);
  layers.erase(layers.begin() + op.layer);
}

void put(HeadSlot& op, Muscle& m) {
  // head may equal the count, which appends the stashed head
  if (op.head > m.heads.size()) return;
  m.heads.insert(m.heads.begin() + std::ptrdiff_t(op.head), std::move(op.stash));
  op.stash = Head();
}
void take(HeadSlot& op, Muscle& m) {
  if (op.head >= m.heads.size()) return;
  op.stash = std::move(m.heads[op.head]);
  m.heads.erase(m.heads.begin() + std::ptrdiff_t(op.head));
}

// both ways are one swap
void swap(Name& op, Muscle& m) {
  // kMuscleName picks the muscle's own name; any other out-of-range head changes nothing
  if (op.head == kMuscleName)
    std::swap(m.name, op.other);
  else if (op.head < m.heads.size())
    std::swap(m.heads[op.head].name, op.other);
}
void swap(FramePoint& op, Muscle& m) {
  // a layer's frame has three points, index 0 to 2
  if (op.head < m.heads.size() && op.layer < m.heads[op.head].layers.size() && op.index < 3)
    std::swap(m.heads[op.head].layers[op.layer].frame[op.index], op.other);
}
void swap(LandmarkList& op, Muscle& m) { std::swap(m.landmarks, op.other); }
void swap(WholeMuscle& op, Muscle& m) { std::swap(m, op.other); }

template <class Slot>
void move(Slot& op, Muscle& m, bool forward) {
  // done one way takes, the other way puts: a removing op takes when performed and puts back on
  // undo; an adding op puts its stash when performed and takes it back on undo
  if (forward == op.removes)
    take(op, m);
  else
    put(op, m);
}
}  // namespace

namespace {
// names, frame points and whole muscles trade places either way; the rest move one way
void apply(Op& op, Muscle& m, bool forward) {
  std::visit(
      [&](auto& o) {
        using T = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<T, Name> || std::is_same_v<T, FramePoint> ||
                      std::is_same_v<T, WholeMuscle> || std::is_same_v<T, LandmarkList>)
          swap(o, m);
        else
          move(o, m, forward);
      },
      op);
}
}  // namespace

void perform(Op& op, Muscle& m) { apply(op, m, true); }

void undo(Op& op, Muscle& m) { apply(op, m, false); }

Op& keep(std::vector<Op>& ops, Op op) {
  // the reference returned stays valid only until ops grows again
  ops.push_back(std::move(op));
  return ops.back();
}

Op& perform(std::vector<Op>& ops, Op op, Muscle& m) {
  Op& kept = keep(ops, std::move(op));
  // the op is kept first and then performed, so the copy in ops is the one whose stash changes
  perform(kept, m);
  return kept;
}
}  // namespace edit

namespace {
std::size_t bytesOf(const edit::Op& op) {
  return std::visit(
      [](const auto& o) -> std::size_t {
        using T = std::decay_t<decltype(o)>;
        // what an op holds beyond its own place in the step: a name's capacity, or the memory of
        // the kept landmarks, muscle or stash; a frame point's Point3 sits inside the Op itself
        if constexpr (std::is_same_v<T, edit::Name>)
          return o.other.capacity();
        else if constexpr (std::is_same_v<T, edit::FramePoint>)
          return 0;
        else if constexpr (std::is_same_v<T, edit::LandmarkList> ||
                           std::is_same_v<T, edit::WholeMuscle>)
          return heldBytes(o.other);
        else
          return heldBytes(o.stash);
      },
      op);
}
}  // namespace

std::size_t heldBytes(const EditStep& step) {
  // capacities, not sizes, so reserved but unused space is counted too
  std::size_t n = sizeof(EditStep) + step.what.capacity() + step.ops.capacity() * sizeof(edit::Op);
  for (const edit::Op& op : step.ops) n += bytesOf(op);
  return n;
}

void EditHistory::forgetOldest(Forgotten& f) {
  // done_ must not be empty; newestWhat is overwritten on each call, so after a loop it names the
  // newest step forgotten
  ++f.steps;
  f.bytes += done_.front().bytes;
  f.newestWhat = std::move(done_.front().what);
  doneBytes_ -= done_.front().bytes;
  done_.pop_front();
}

void EditHistory::setDepth(std::size_t depth) {
  depth_ = depth;
  Forgotten ignored;
  while (done_.size() > depth_) forgetOldest(ignored);
  // a history that keeps nothing has nothing to redo either
  if (depth_ == 0) undone_.clear();
}

Forgotten EditHistory::record(EditStep step, const Muscle& muscle) {
  // a new step ends any chance of redoing, even when it is not kept
  undone_.clear();
  Forgotten f;
  if (depth_ == 0) return f;
  // counted once here; joinNewest and redo keep the count up to date
  step.bytes = heldBytes(step);
  doneBytes_ += step.bytes;
  done_.push_back(std::move(step));
  while (done_.size() > depth_) forgetOldest(f);
  // the muscle is weighed only when the steps hold more than the floor, which a day of
  // captures never does: loads and deletions of large parts do
  if (doneBytes_ <= byteFloor_) return f;
  // e.g. with the 64 MiB floor, a 50 MiB muscle gives a 100 MiB bound and a 10 MiB muscle gives 64
  // MiB
  const std::size_t bound = std::max(byteFloor_, kMuscleMultiple * heldBytes(muscle));
  // more than one step, so the step just recorded is never dropped, however large
  while (done_.size() > 1 && doneBytes_ > bound) {
    forgetOldest(f);
    f.forMemory = true;
  }
  return f;
}

void EditHistory::joinNewest(edit::Op op, std::string what) {
  if (done_.empty()) return;
  EditStep& s = done_.back();
  // weighed before the op is moved into the step
  const std::size_t grew = bytesOf(op);
  s.ops.push_back(std::move(op));
  s.what = std::move(what);
  s.bytes += grew;
  doneBytes_ += grew;
}

void EditHistory::dropNewest(Muscle& m) {
  if (done_.empty()) return;
  EditStep& s = done_.back();
  // newest operation first, since later ones act on what earlier ones made
  for (auto op = s.ops.rbegin(); op != s.ops.rend(); ++op) edit::undo(*op, m);
  doneBytes_ -= s.bytes;
  done_.pop_back();
}

const EditStep* EditHistory::undo(Muscle& m) {
  if (done_.empty()) return nullptr;
  EditStep& s = done_.back();
  for (auto op = s.ops.rbegin(); op != s.ops.rend(); ++op) edit::undo(*op, m);
  doneBytes_ -= s.bytes;
  // s is done_.back(), so it is moved out before the pop; the pointer returned stays valid until
  // undone_ changes
  undone_.push_back(std::move(s));
  done_.pop_back();
  return &undone_.back();
}

const EditStep* EditHistory::redo(Muscle& m) {
  if (undone_.empty()) return nullptr;
  EditStep& s = undone_.back();
  // oldest operation first, the order in which they were recorded
  for (edit::Op& op : s.ops) edit::perform(op, m);
  // its operations hold again what they held when it was recorded
  s.bytes = heldBytes(s);
  doneBytes_ += s.bytes;
  done_.push_back(std::move(s));
  undone_.pop_back();
  return &done_.back();
}

void EditHistory::clear() {
  // depth and memory floor stay as they were
  done_.clear();
  undone_.clear();
  doneBytes_ = 0;
}

std::string fibrePlace(unsigned head, unsigned layer, unsigned fibre) {
  // indices count from 0 and the words from 1: head 0, layer 1, fibre 2 give "fibre 3 of layer 2
  // of head 1"
  return formatText("fibre %u of layer %u of head %u", fibre + 1, layer + 1, head + 1);
}

std::string layerPlace(unsigned head, unsigned layer) {
  return formatText("layer %u of head %u", layer + 1, head + 1);
}

std::string counted(std::size_t n, const char* noun) {
  // "s" is left off only when n is 1; 0 gives "0 points"
  return formatText("%zu %s%s", n, noun, n == 1 ? "" : "s");
}
