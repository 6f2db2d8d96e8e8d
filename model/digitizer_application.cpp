#include "model/digitizer_application.h"

#include <utility>

#include "model/reference_frame.h"

namespace {
// the first layer of a muscle gets points that make its frame the identity
const ReferencePoints kDefaultReferencePoints = {Point3{10, 0, 0}, Point3{0, 0, 0},
                                                 Point3{0, 0, 10}};
}  // namespace

unsigned DigitizerApplication::layerCount(unsigned head) const {
  return head < heads_.size() ? unsigned(heads_[head].size()) : 0;
}

unsigned DigitizerApplication::fibreCount(unsigned head, unsigned layer) const {
  return layer < layerCount(head) ? unsigned(heads_[head][layer].size()) : 0;
}

bool DigitizerApplication::hasCurrentFibre() const {
  return currentFibre_ < fibreCount(currentHead_, currentLayer_);
}

// later layers copy head 0 / layer 0 as it stands now, not the current layer
ReferencePoints DigitizerApplication::seedReferencePoints() const {
  if (referencePoints_.empty() || referencePoints_[0].empty()) return kDefaultReferencePoints;
  return referencePoints_[0][0];
}

void DigitizerApplication::selectFibre(unsigned index) {
  ++revision_;
  if (heads_.empty()) return;
  currentFibre_ = index;
}

void DigitizerApplication::selectLayer(unsigned index) {
  ++revision_;
  if (currentHead_ >= heads_.size() || index >= layerCount(currentHead_)) return;
  if (hasCurrentFibre() && !currentFibreRef().empty())
    heads_[currentHead_][currentLayer_].emplace_back();
  currentLayer_ = index;
  currentFibre_ = fibreCount(currentHead_, index) - 1;
}

void DigitizerApplication::selectHead(unsigned index) {
  ++revision_;
  if (index >= heads_.size()) return;
  currentHead_ = index;
  currentLayer_ = layerCount(index) - 1;
  currentFibre_ = fibreCount(index, currentLayer_) - 1;
}

void DigitizerApplication::addHead() {
  ++revision_;
  const ReferencePoints seed = seedReferencePoints();
  heads_.push_back(Head(1, Layer(1)));
  currentHead_ = std::uint32_t(heads_.size() - 1);
  currentLayer_ = 0;
  currentFibre_ = 0;
  referencePoints_.push_back({seed});
  headNames_.emplace_back();
  showAllLayers_.push_back(true);
}

void DigitizerApplication::addLayer() {
  ++revision_;
  if (currentHead_ >= heads_.size()) return;
  Head& head = heads_[currentHead_];
  // a fibre with points is finished by opening an empty one after it (not made current)
  if (hasCurrentFibre() && !currentFibreRef().empty()) head[currentLayer_].emplace_back();
  head.push_back(Layer(1));
  currentLayer_ = std::uint32_t(head.size() - 1);
  currentFibre_ = 0;
  referencePoints_[currentHead_].push_back(seedReferencePoints());
}

void DigitizerApplication::addFibre() {
  ++revision_;
  if (heads_.empty() || currentLayer_ >= layerCount(currentHead_)) return;
  Layer& layer = heads_[currentHead_][currentLayer_];
  layer.emplace_back();
  currentFibre_ = std::uint32_t(layer.size() - 1);
}

void DigitizerApplication::addPoint(Point3 p) {
  ++revision_;
  if (!hasCurrentFibre()) return;
  currentFibreRef().push_back(toReferenceFrame(p));
  lastAppend_ = {revision_, currentHead_, currentLayer_, currentFibre_};
}

void DigitizerApplication::appendStoredPoint(unsigned head, unsigned layer, unsigned fibre,
                                             Point3 p) {
  ++revision_;
  if (fibre >= fibreCount(head, layer)) return;
  heads_[head][layer][fibre].push_back(p);
}

void DigitizerApplication::appendStoredPoints(unsigned head, unsigned layer, unsigned fibre,
                                              const Point3* p, std::size_t n) {
  ++revision_;
  if (fibre >= fibreCount(head, layer) || n == 0) return;
  Fibre& f = heads_[head][layer][fibre];
  f.insert(f.end(), p, p + n);
}

void DigitizerApplication::reserveStoredPoints(unsigned head, unsigned layer, unsigned fibre,
                                               std::size_t n) {
  if (fibre >= fibreCount(head, layer)) return;
  heads_[head][layer][fibre].reserve(n);
}

void DigitizerApplication::deleteLastPoint() {
  ++revision_;
  if (!hasCurrentFibre() || currentFibreRef().empty()) return;
  Fibre& fibre = currentFibreRef();
  if (fibre.size() >= 2) {
    fibre.pop_back();
    return;
  }
  Layer& layer = heads_[currentHead_][currentLayer_];
  layer.erase(layer.begin() + currentFibre_);
  for (std::size_t i = 0; i < layer.size(); ++i) {
    if (layer[i].empty()) {
      currentFibre_ = std::uint32_t(i);
      return;
    }
  }
  layer.emplace_back();
  currentFibre_ = std::uint32_t(layer.size() - 1);
}

void DigitizerApplication::setHeadName(const std::string& name) {
  ++revision_;
  if (currentHead_ < headNames_.size()) headNames_[currentHead_] = name;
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
  if (head >= referencePoints_.size() || layer >= referencePoints_[head].size() || index > 2)
    return;
  referencePoints_[head][layer][index] = p;
}

Point3 DigitizerApplication::toReferenceFrame(Point3 p) const {
  if (currentHead_ >= referencePoints_.size() ||
      currentLayer_ >= referencePoints_[currentHead_].size())
    return p;
  return expressInFrame(referencePoints_[currentHead_][currentLayer_], p);
}

bool DigitizerApplication::takeRecoveryDue() {
  const bool due = recoveryDue_;
  recoveryDue_ = false;
  return due;
}

void DigitizerApplication::takeMuscle(DigitizerApplication& from) {
  ++revision_;
  muscleName_ = std::move(from.muscleName_);
  headNames_ = std::move(from.headNames_);
  showAllLayers_ = std::move(from.showAllLayers_);
  heads_ = std::move(from.heads_);
  referencePoints_ = std::move(from.referencePoints_);
  currentHead_ = from.currentHead_;
  currentLayer_ = from.currentLayer_;
  currentFibre_ = from.currentFibre_;
  from.clearMuscle();
}

void DigitizerApplication::removeLastHead() {
  ++revision_;
  if (heads_.empty()) return;
  heads_.pop_back();
  headNames_.pop_back();
  showAllLayers_.pop_back();
  referencePoints_.pop_back();
  if (heads_.empty()) {
    currentHead_ = currentLayer_ = currentFibre_ = 0;
    return;
  }
  selectHead(unsigned(heads_.size() - 1));
}

void DigitizerApplication::clearMuscle() {
  ++revision_;
  headNames_.clear();
  showAllLayers_.clear();
  heads_.clear();
  referencePoints_.clear();
}
