/*
 * Keeps edits as operations that run either way: names, frame points, landmark lists and whole
 * muscles trade values with the muscle by a swap, while points, fibres, layers and heads move
 * between the muscle and the operation's stash. EditHistory keeps done and undone steps, undoing a
 * step's ops newest first and redoing them oldest first. Recording a step clears the redo list,
 * then trims the oldest steps, first to the depth and then, past a byte floor, to a bound set by
 * the muscle's own size. Sizes are estimated from container capacities, and small helpers tally
 * parts and word places for messages.
 */
#include "model/edit_history.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace edit {
namespace {
Fibre* fibreAt(MuscleFields m, unsigned h, unsigned l, unsigned f) {
  // Any index out of range gives nullptr, and the operations built on it then do nothing.
  if (h >= m.heads.size() || l >= m.heads[h].size() || f >= m.heads[h][l].size()) return nullptr;
  return &m.heads[h][l][f];
}
Layer* layerAt(MuscleFields m, unsigned h, unsigned l) {
  if (h >= m.heads.size() || l >= m.heads[h].size()) return nullptr;
  return &m.heads[h][l];
}

// puts the stash into the muscle, or takes it out into the stash
void put(Points& op, MuscleFields m) {
  Fibre* f = fibreAt(m, op.head, op.layer, op.fibre);
  if (!f) return;
  // The stash is appended to the fibre's end, then cleared with its memory released, so the op no
  // longer holds those points.
  f->insert(f->end(), op.stash.begin(), op.stash.end());
  op.stash.clear();
  op.stash.shrink_to_fit();
}
void take(Points& op, MuscleFields m) {
  Fibre* f = fibreAt(m, op.head, op.layer, op.fibre);
  // Takes the last count points. A fibre of 10 with count 3 keeps 7 and the stash gets points 7 to
  // 9; a fibre shorter than count is left alone.
  if (!f || f->size() < op.count) return;
  op.stash.assign(f->end() - std::ptrdiff_t(op.count), f->end());
  f->resize(f->size() - op.count);
}

void put(FibreSlot& op, MuscleFields m) {
  Layer* l = layerAt(m, op.head, op.layer);
  // op.fibre may equal the layer's size, which appends.
  if (!l || op.fibre > l->size()) return;
  l->insert(l->begin() + op.fibre, std::move(op.stash));
  // Resets the moved-from stash to a definite empty fibre.
  op.stash = Fibre();
}
void take(FibreSlot& op, MuscleFields m) {
  Layer* l = layerAt(m, op.head, op.layer);
  if (!l || op.fibre >= l->size()) return;
  op.stash = std::move((*l)[op.fibre]);
  l->erase(l->begin() + op.fibre);
}

void put(LayerSlot& op, MuscleFields m) {
  // op.layer may equal the head's size, which appends. The head's frame list is kept the same
  // length and order as its layers.
  if (op.head >= m.heads.size() || op.layer > m.heads[op.head].size()) return;
  Head& head = m.heads[op.head];
  head.insert(head.begin() + op.layer, std::move(op.stash));
  std::vector<ReferencePoints>& frames = m.frames[op.head];
  frames.insert(frames.begin() + op.layer, op.frame);
  op.stash = Layer();
}
void take(LayerSlot& op, MuscleFields m) {
  if (op.head >= m.heads.size() || op.layer >= m.heads[op.head].size()) return;
  Head& head = m.heads[op.head];
  op.stash = std::move(head[op.layer]);
  head.erase(head.begin() + op.layer);
  std::vector<ReferencePoints>& frames = m.frames[op.head];
  // The frame is copied out, so undo puts the same frame back with the layer.
  op.frame = frames[op.layer];
  frames.erase(frames.begin() + op.layer);
}

void put(HeadSlot& op, MuscleFields m) {
  // Heads, head names, show-all flags and frames are parallel lists indexed by head, and each put
  // and take changes all four at the same index.
  if (op.head > m.heads.size()) return;
  const auto at = std::ptrdiff_t(op.head);
  m.heads.insert(m.heads.begin() + at, std::move(op.stash));
  m.headNames.insert(m.headNames.begin() + at, std::move(op.name));
  m.showAllLayers.insert(m.showAllLayers.begin() + at, op.showAll);
  m.frames.insert(m.frames.begin() + at, std::move(op.frames));
  op.stash = Head();
  op.name.clear();
  op.frames.clear();
}
void take(HeadSlot& op, MuscleFields m) {
  if (op.head >= m.heads.size()) return;
  const auto at = std::ptrdiff_t(op.head);
  op.stash = std::move(m.heads[op.head]);
  op.name = std::move(m.headNames[op.head]);
  op.showAll = m.showAllLayers[op.head];
  op.frames = std::move(m.frames[op.head]);
  m.heads.erase(m.heads.begin() + at);
  m.headNames.erase(m.headNames.begin() + at);
  m.showAllLayers.erase(m.showAllLayers.begin() + at);
  m.frames.erase(m.frames.begin() + at);
}

// both ways are one swap
void swap(Name& op, MuscleFields m) {
  // kMuscleName picks the muscle's own name; any other value is a head index, ignored when out of
  // range.
  if (op.head == kMuscleName)
    std::swap(m.name, op.other);
  else if (op.head < m.headNames.size())
    std::swap(m.headNames[op.head], op.other);
}
void swap(FramePoint& op, MuscleFields m) {
  // index must be below 3, one of the frame's three points.
  if (op.head < m.frames.size() && op.layer < m.frames[op.head].size() && op.index < 3)
    std::swap(m.frames[op.head][op.layer][op.index], op.other);
}
void swap(LandmarkList& op, MuscleFields m) { std::swap(m.landmarks, op.other); }
void swap(WholeMuscle& op, MuscleFields m) {
  std::swap(m.landmarks, op.landmarks);
  std::swap(m.name, op.name);
  std::swap(m.headNames, op.headNames);
  std::swap(m.showAllLayers, op.showAllLayers);
  std::swap(m.heads, op.heads);
  std::swap(m.frames, op.frames);
}

template <class Slot>
void move(Slot& op, MuscleFields m, bool forward) {
  // forward == removes picks take: performing a removing slot or undoing an inserting one takes,
  // and the other two cases put.
  if (forward == op.removes)
    take(op, m);
  else
    put(op, m);
}
}  // namespace

namespace {
// names, frame points and whole muscles trade places either way; the rest move one way
void apply(Op& op, MuscleFields m, bool forward) {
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

void perform(Op& op, MuscleFields m) { apply(op, m, true); }

void undo(Op& op, MuscleFields m) { apply(op, m, false); }

// The returned reference lasts only until ops next grows.
Op& keep(std::vector<Op>& ops, Op op) {
  ops.push_back(std::move(op));
  return ops.back();
}

Op& perform(std::vector<Op>& ops, Op op, MuscleFields m) {
  // Kept first and performed in place, so the stash the operation fills is the one stored in ops.
  Op& kept = keep(ops, std::move(op));
  perform(kept, m);
  return kept;
}
}  // namespace edit

namespace {
// Sizes here are capacities, the memory held, not the lengths in use.
std::size_t bytesOf(const std::string& s) { return s.capacity(); }
std::size_t bytesOf(const Fibre& f) { return f.capacity() * sizeof(Point3); }
std::size_t bytesOf(const Layer& l);
std::size_t bytesOf(const Head& h);
std::size_t bytesOf(const std::vector<ReferencePoints>& frames);
std::size_t bytesOf(const Landmark& l) { return bytesOf(l.name); }
template <class Parts>
std::size_t bytesOfParts(const Parts& parts) {
  // The container's own capacity times its element size, plus whatever each element holds beyond
  // that.
  std::size_t n = parts.capacity() * sizeof(typename Parts::value_type);
  for (const auto& part : parts) n += bytesOf(part);
  return n;
}
std::size_t bytesOf(const Layer& l) { return bytesOfParts(l); }
std::size_t bytesOf(const Head& h) { return bytesOfParts(h); }
std::size_t bytesOf(const std::vector<ReferencePoints>& frames) {
  return frames.capacity() * sizeof(ReferencePoints);
}

std::size_t bytesOf(const edit::Op& op) {
  return std::visit(
      [](const auto& o) -> std::size_t {
        using T = std::decay_t<decltype(o)>;
        // Each kind is weighed by what it holds outside the Op itself. A FramePoint holds nothing
        // more, and the show-all flags count as capacity / 8 bytes, one bit each.
        if constexpr (std::is_same_v<T, edit::HeadSlot>)
          return bytesOf(o.stash) + bytesOf(o.name) + bytesOf(o.frames);
        else if constexpr (std::is_same_v<T, edit::Name>)
          return bytesOf(o.other);
        else if constexpr (std::is_same_v<T, edit::FramePoint>)
          return 0;
        else if constexpr (std::is_same_v<T, edit::WholeMuscle>)
          return bytesOf(o.name) + bytesOfParts(o.headNames) + o.showAllLayers.capacity() / 8 +
                 heldBytes(o.heads) + bytesOfParts(o.frames) + bytesOfParts(o.landmarks);
        else if constexpr (std::is_same_v<T, edit::LandmarkList>)
          return bytesOfParts(o.other);
        else
          return bytesOf(o.stash);
      },
      op);
}
}  // namespace

std::size_t heldBytes(const std::vector<Head>& heads) { return bytesOfParts(heads); }

std::size_t heldBytes(const EditStep& step) {
  // Counts the step's own size, its words and its op list's capacity, then each op's outside data.
  std::size_t n = sizeof(EditStep) + bytesOf(step.what) + step.ops.capacity() * sizeof(edit::Op);
  for (const edit::Op& op : step.ops) n += bytesOf(op);
  return n;
}

void EditHistory::forgetOldest(Forgotten& f) {
  // newestWhat is overwritten on each call, so after several calls it names the last and newest
  // step forgotten.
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
  // Depth 0 keeps no history, so the redo list goes too; the trims above are never reported.
  if (depth_ == 0) undone_.clear();
}

Forgotten EditHistory::record(EditStep step, const std::vector<Head>& muscle) {
  // A new step always ends the redo branch, even when depth 0 keeps nothing.
  undone_.clear();
  Forgotten f;
  if (depth_ == 0) return f;
  // Weighed once and kept in the step, so forgetting subtracts the same figure it added.
  step.bytes = heldBytes(step);
  doneBytes_ += step.bytes;
  done_.push_back(std::move(step));
  while (done_.size() > depth_) forgetOldest(f);
  // the muscle is weighed only when the steps hold more than the floor, which a day of
  // captures never does: loads and deletions of large parts do
  if (doneBytes_ <= byteFloor_) return f;
  // With a 10 MiB muscle the steps may hold kMuscleMultiple times 10 MiB, and never less than
  // byteFloor_.
  const std::size_t bound = std::max(byteFloor_, kMuscleMultiple * heldBytes(muscle));
  // The newest step is always kept, however large it is.
  while (done_.size() > 1 && doneBytes_ > bound) {
    forgetOldest(f);
    f.forMemory = true;
  }
  return f;
}

void EditHistory::joinNewest(edit::Op op, std::string what) {
  // The op joins the newest step as given and nothing here performs it; its words replace the
  // step's.
  if (done_.empty()) return;
  EditStep& s = done_.back();
  const std::size_t grew = bytesOf(op);
  s.ops.push_back(std::move(op));
  s.what = std::move(what);
  s.bytes += grew;
  doneBytes_ += grew;
}

// Undoes the newest step, newest op first, and discards it; unlike undo, it cannot be redone.
void EditHistory::dropNewest(MuscleFields m) {
  if (done_.empty()) return;
  EditStep& s = done_.back();
  for (auto op = s.ops.rbegin(); op != s.ops.rend(); ++op) edit::undo(*op, m);
  doneBytes_ -= s.bytes;
  done_.pop_back();
}

const EditStep* EditHistory::undo(MuscleFields m) {
  if (done_.empty()) return nullptr;
  EditStep& s = done_.back();
  // Newest op first, since each later op was performed on the muscle the earlier ones left.
  for (auto op = s.ops.rbegin(); op != s.ops.rend(); ++op) edit::undo(*op, m);
  doneBytes_ -= s.bytes;
  // Undone steps are not counted in doneBytes_. The returned pointer refers into undone_ and holds
  // only until that list changes.
  undone_.push_back(std::move(s));
  done_.pop_back();
  return &undone_.back();
}

const EditStep* EditHistory::redo(MuscleFields m) {
  if (undone_.empty()) return nullptr;
  EditStep& s = undone_.back();
  for (edit::Op& op : s.ops) edit::perform(op, m);
  // its operations hold again what they held when it was recorded
  s.bytes = heldBytes(s);
  doneBytes_ += s.bytes;
  done_.push_back(std::move(s));
  undone_.pop_back();
  return &done_.back();
}

void EditHistory::clear() {
  done_.clear();
  undone_.clear();
  doneBytes_ = 0;
}

MuscleTally tally(const Layer& layer) {
  MuscleTally t;
  // A layer counts as one layer; fibres count only if they hold points, while every point counts.
  t.layers = 1;
  for (const Fibre& f : layer) {
    t.points += f.size();
    if (!f.empty()) ++t.fibres;
  }
  return t;
}

MuscleTally tally(const Head& head) {
  MuscleTally t;
  for (const Layer& l : head) {
    const MuscleTally lt = tally(l);
    t.points += lt.points;
    t.fibres += lt.fibres;
    // Layers with no points still count.
    t.layers += 1;
  }
  return t;
}

std::string fibrePlace(unsigned head, unsigned layer, unsigned fibre) {
  // Indices are 0-based and the words 1-based, so fibre 0 of layer 0 of head 0 reads fibre 1 of
  // layer 1 of head 1.
  return formatText("fibre %u of layer %u of head %u", fibre + 1, layer + 1, head + 1);
}

std::string layerPlace(unsigned head, unsigned layer) {
  return formatText("layer %u of head %u", layer + 1, head + 1);
}

std::string counted(std::size_t n, const char* noun) {
  // Only exactly one takes the singular: 1 point, 0 points, 2 points.
  return formatText("%zu %s%s", n, noun, n == 1 ? "" : "s");
}
