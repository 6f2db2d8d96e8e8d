/*
 * the model's one muscle, kept as parallel per-head vectors (heads_, referencePoints_, headNames_,
 * showAllLayers_) with a selection of head, layer and fibre. Every public change counts revision_,
 * and muscleRevision_ only when the muscle itself changes. When history_ keeps steps, each change
 * is recorded through record with the selection before it, so it can be undone. Captured points
 * are stored in the current layer's frame, while the stored-point methods a load uses take points
 * as given and record nothing.
 */
#include "model/digitizer_application.h"

#include <utility>

#include "model/reference_frame.h"

namespace {
// the first layer of a muscle gets points that make its frame the identity
const ReferencePoints kDefaultReferencePoints = {Point3{10, 0, 0}, Point3{0, 0, 0},
                                                 Point3{0, 0, 10}};
}  // namespace

// a head out of range answers 0, so fibreCount needs no head check of its own: with a bad head it
// sees 0 layers and answers 0 too.
unsigned DigitizerApplication::layerCount(unsigned head) const {
  return head < heads_.size() ? unsigned(heads_[head].size()) : 0;
}

unsigned DigitizerApplication::fibreCount(unsigned head, unsigned layer) const {
  return layer < layerCount(head) ? unsigned(heads_[head][layer].size()) : 0;
}

// false with no head (every count is 0) and while selectFibre keeps an index past the layer's
// fibres.
bool DigitizerApplication::hasCurrentFibre() const {
  return currentFibre_ < fibreCount(currentHead_, currentLayer_);
}

// later layers copy head 0 / layer 0 as it stands now, not the current layer
ReferencePoints DigitizerApplication::seedReferencePoints() const {
  // with no head yet, the defaults; otherwise head 0 / layer 0, copied whatever the current
  // layer's frame is.
  if (referencePoints_.empty() || referencePoints_[0].empty()) return kDefaultReferencePoints;
  return referencePoints_[0][0];
}

void DigitizerApplication::selectFibre(unsigned index) {
  // the revision rises even when nothing else changes, here and in every method counting first.
  ++revision_;
  if (heads_.empty()) return;
  currentFibre_ = index;
}

void DigitizerApplication::selectLayer(unsigned index) {
  ++revision_;
  if (currentHead_ >= heads_.size() || index >= layerCount(currentHead_)) return;
  const Selection before = selection();
  // a fibre with points is finished by appending an empty fibre at the end of the old layer before
  // leaving it, and only then is the muscle counted as changed.
  const bool finishes = hasCurrentFibre() && !currentFibreRef().empty();
  if (finishes) {
    heads_[currentHead_][currentLayer_].emplace_back();
    ++muscleRevision_;
  }
  currentLayer_ = index;
  // the new layer's last fibre becomes current; with no fibres this wraps to the unsigned maximum,
  // which hasCurrentFibre rejects.
  currentFibre_ = fibreCount(currentHead_, index) - 1;
  // the step names the old place and the fibre just appended there, fibreCount(before...) - 1.
  if (finishes && recording())
    record(
        "finished " + fibrePlace(before.head, before.layer, before.fibre) + " on leaving the layer",
        before,
        edit::FibreSlot{
            before.head, before.layer, fibreCount(before.head, before.layer) - 1, {}, false});
}

void DigitizerApplication::selectHead(unsigned index) {
  ++revision_;
  if (index >= heads_.size()) return;
  currentHead_ = index;
  // as in selectLayer: the head's last layer and that layer's last fibre; an unsigned wrap leaves
  // no current fibre.
  currentLayer_ = layerCount(index) - 1;
  currentFibre_ = fibreCount(index, currentLayer_) - 1;
}

void DigitizerApplication::addHead() {
  ++revision_;
  ++muscleRevision_;
  const Selection before = selection();
  // the seed is taken before the push, so the very first head gets the default points and later
  // heads copy head 0 / layer 0.
  const ReferencePoints seed = seedReferencePoints();
  // a new head is one layer holding one empty fibre.
  heads_.push_back(Head(1, Layer(1)));
  currentHead_ = std::uint32_t(heads_.size() - 1);
  currentLayer_ = 0;
  currentFibre_ = 0;
  // the parallel vectors grow together, so a head's index stays valid in each of them.
  referencePoints_.push_back({seed});
  headNames_.emplace_back();
  showAllLayers_.push_back(true);
  if (recording())
    record(formatText("added head %u", currentHead_ + 1), before,
           edit::HeadSlot{currentHead_, {}, {}, true, {}, false});
}

void DigitizerApplication::addLayer() {
  ++revision_;
  if (currentHead_ >= heads_.size()) return;
  ++muscleRevision_;
  Head& head = heads_[currentHead_];
  const Selection before = selection();
  std::vector<edit::Op> ops;
  // a fibre with points is finished by opening an empty one after it (not made current)
  if (hasCurrentFibre() && !currentFibreRef().empty()) {
    head[currentLayer_].emplace_back();
    edit::keep(
        ops, edit::FibreSlot{
                 currentHead_, currentLayer_, unsigned(head[currentLayer_].size() - 1), {}, false});
  }
  // the new layer also starts with one empty fibre, which becomes current.
  head.push_back(Layer(1));
  currentLayer_ = std::uint32_t(head.size() - 1);
  currentFibre_ = 0;
  referencePoints_[currentHead_].push_back(seedReferencePoints());
  // the step holds the finishing fibre slot (if any) first, then the layer slot, so undo takes
  // both as one.
  edit::keep(ops, edit::LayerSlot{currentHead_, currentLayer_, {}, {}, false});
  if (recording())
    record("added " + layerPlace(currentHead_, currentLayer_), before, std::move(ops));
}

void DigitizerApplication::addFibre() {
  ++revision_;
  if (heads_.empty() || currentLayer_ >= layerCount(currentHead_)) return;
  ++muscleRevision_;
  Layer& layer = heads_[currentHead_][currentLayer_];
  const Selection before = selection();
  // finishing means appending an empty fibre and making it current; the fibre with the points
  // stays where it was.
  layer.emplace_back();
  currentFibre_ = std::uint32_t(layer.size() - 1);
  if (recording())
    record("finished " + fibrePlace(before.head, before.layer, before.fibre), before,
           edit::FibreSlot{currentHead_, currentLayer_, currentFibre_, {}, false});
}

void DigitizerApplication::addPoint(Point3 p) {
  ++revision_;
  if (!hasCurrentFibre()) return;
  ++muscleRevision_;
  // the point goes in as the current layer's frame sees it; lastAppend_ keeps the revision just
  // made, so the drawing can compare it with revision().
  currentFibreRef().push_back(toReferenceFrame(p));
  lastAppend_ = {revision_, currentHead_, currentLayer_, currentFibre_};
  if (recording())
    record(formatText("captured point %zu of ", currentFibreRef().size()) +
               fibrePlace(currentHead_, currentLayer_, currentFibre_),
           selection(), edit::Points{currentHead_, currentLayer_, currentFibre_, 1, {}, false});
}

void DigitizerApplication::appendStoredPoint(unsigned head, unsigned layer, unsigned fibre,
                                             Point3 p) {
  ++revision_;
  // fibreCount checks head and layer too; the point is stored as given, no frame conversion and no
  // step.
  if (fibre >= fibreCount(head, layer)) return;
  ++muscleRevision_;
  heads_[head][layer][fibre].push_back(p);
}

void DigitizerApplication::appendStoredPoints(unsigned head, unsigned layer, unsigned fibre,
                                              const Point3* p, std::size_t n) {
  ++revision_;
  // n == 0 or a bad fibre still counts revision_ but not muscleRevision_.
  if (fibre >= fibreCount(head, layer) || n == 0) return;
  ++muscleRevision_;
  Fibre& f = heads_[head][layer][fibre];
  f.insert(f.end(), p, p + n);
}

void DigitizerApplication::reserveStoredPoints(unsigned head, unsigned layer, unsigned fibre,
                                               std::size_t n) {
  // no revision: reserving changes nothing that saving or drawing sees.
  if (fibre >= fibreCount(head, layer)) return;
  heads_[head][layer][fibre].reserve(n);
}

void DigitizerApplication::deleteLastPoint() {
  ++revision_;
  if (!hasCurrentFibre() || currentFibreRef().empty()) return;
  ++muscleRevision_;
  Fibre& fibre = currentFibreRef();
  const Selection before = selection();
  const std::string place = fibrePlace(currentHead_, currentLayer_, currentFibre_);
  std::vector<edit::Op> ops;
  // two or more points: only the last goes, the removed point kept in the op.
  if (fibre.size() >= 2) {
    edit::keep(ops,
               edit::Points{currentHead_, currentLayer_, currentFibre_, 1, {fibre.back()}, true});
    fibre.pop_back();
    if (recording()) record("deleted the last point of " + place, before, std::move(ops));
    return;
  }
  // a fibre of one point goes whole; removeCurrentFibre picks the next current fibre and adds its
  // own ops.
  removeCurrentFibre(ops);
  if (recording()) record("deleted " + place + " with its one point", before, std::move(ops));
}

void DigitizerApplication::setHeadName(const std::string& name) {
  ++revision_;
  // an unchanged name still counts revision_ but makes no step.
  if (currentHead_ >= headNames_.size() || headNames_[currentHead_] == name) return;
  ++muscleRevision_;
  edit::Name op{currentHead_, headNames_[currentHead_]};
  headNames_[currentHead_] = name;
  if (!recording()) return;
  // the name typed for a head just added belongs to its adding
  EditStep* last = history_.newest();
  const auto* added =
      last && !last->ops.empty() ? std::get_if<edit::HeadSlot>(&last->ops.back()) : nullptr;
  // joined only when the newest step's last op added this head and the head had no name; e.g.
  // adding head 2 then typing "lateral" leaves one step, "added head 2 "lateral"".
  if (added && !added->removes && added->head == currentHead_ && op.other.empty()) {
    history_.joinNewest(std::move(op),
                        formatText("added head %u \"%s\"", currentHead_ + 1, name.c_str()));
    return;
  }
  // the words before the call: its arguments may be built in any order, and the operation
  // moved into one of them takes the old name with it
  std::string what = formatText("renamed head %u from \"%s\" to \"%s\"", currentHead_ + 1,
                                op.other.c_str(), name.c_str());
  record(std::move(what), selection(), std::move(op));
}

bool DigitizerApplication::showsAllLayers(unsigned head) const {
  return head < showAllLayers_.size() && showAllLayers_[head];
}

void DigitizerApplication::setShowAllLayers(unsigned head, bool show) {
  ++revision_;
  if (head < showAllLayers_.size()) showAllLayers_[head] = show;
}

void DigitizerApplication::setReferencePoint(unsigned head, unsigned layer, unsigned index,
                                             Point3 p) {
  ++revision_;
  // only indices 0 to 2: a layer's frame has three points.
  if (head >= referencePoints_.size() || layer >= referencePoints_[head].size() || index > 2)
    return;
  ++muscleRevision_;
  // the op holds the point being replaced.
  edit::FramePoint op{head, layer, index, referencePoints_[head][layer][index]};
  referencePoints_[head][layer][index] = p;
  if (recording())
    record(formatText("set reference point %u of ", index + 1) + layerPlace(head, layer),
           selection(), op);
}

Point3 DigitizerApplication::toReferenceFrame(Point3 p) const {
  // without a valid current layer the point comes back unchanged, in model axes.
  if (currentHead_ >= referencePoints_.size() ||
      currentLayer_ >= referencePoints_[currentHead_].size())
    return p;
  return expressInFrame(referencePoints_[currentHead_][currentLayer_], p);
}

bool DigitizerApplication::takeRecoveryDue() {
  // read and reset, so each due save is reported once.
  const bool due = recoveryDue_;
  recoveryDue_ = false;
  return due;
}

void DigitizerApplication::takeMuscle(DigitizerApplication& from) {
  ++revision_;
  ++muscleRevision_;
  const Selection before = selection();
  const std::string was = muscleName_;
  // swapped, not copied: the muscle that was on screen waits in the step for an undo
  edit::Op op = edit::WholeMuscle{std::move(from.muscleName_),      std::move(from.headNames_),
                                  std::move(from.showAllLayers_),   std::move(from.heads_),
                                  std::move(from.referencePoints_), std::move(from.landmarks_)};
  // from's parts are moved into the op before perform; its selection is taken afterwards, then
  // clearMuscle empties what is left of it.
  edit::perform(op, fields());
  currentHead_ = from.currentHead_;
  currentLayer_ = from.currentLayer_;
  currentFibre_ = from.currentFibre_;
  // a loaded muscle's landmarks are not in its file: its layers' frames are what is known
  landmarkTemplate_.clear();
  from.clearMuscle();
  if (recording())
    record(formatText("loaded muscle \"%s\" over muscle \"%s\"", muscleName_.c_str(), was.c_str()),
           before, std::move(op));
}

void DigitizerApplication::removeLastHead() {
  ++revision_;
  if (heads_.empty()) return;
  ++muscleRevision_;
  const unsigned last = unsigned(heads_.size() - 1);
  // a head that is still only its adding goes with its step, leaving nothing to redo
  const EditStep* newest = history_.newest();
  const auto* added =
      newest && !newest->ops.empty() ? std::get_if<edit::HeadSlot>(&newest->ops.front()) : nullptr;
  const Selection before = selection();
  edit::Op op = edit::HeadSlot{last, {}, {}, true, {}, true};
  const bool onlyAdded = added && !added->removes && added->head == last;
  // dropping that step takes the head away through fields(), so no removal step is recorded;
  // otherwise the removal is performed and recorded below.
  if (onlyAdded)
    history_.dropNewest(fields());
  else
    edit::perform(op, fields());
  // with no head left the selection goes to 0s; otherwise selectHead picks the new last head's
  // last layer and fibre.
  if (heads_.empty())
    currentHead_ = currentLayer_ = currentFibre_ = 0;
  else
    selectHead(unsigned(heads_.size() - 1));
  if (!onlyAdded && recording())
    record(formatText("removed head %u", last + 1), before, std::move(op));
}

void DigitizerApplication::clearMuscle() {
  ++revision_;
  ++muscleRevision_;
  landmarkTemplate_.clear();
  // without history the parts are dropped at once; muscleName_ stays in both paths.
  if (!recording()) {
    headNames_.clear();
    showAllLayers_.clear();
    heads_.clear();
    referencePoints_.clear();
    landmarks_.clear();
    return;
  }
  // the name stays; everything else waits in the step
  edit::Op op = edit::WholeMuscle{muscleName_, {}, {}, {}, {}, {}};
  // performing the op with the current name and empty parts leaves the muscle empty.
  edit::perform(op, fields());
  record("cleared the muscle", selection(), std::move(op));
}
