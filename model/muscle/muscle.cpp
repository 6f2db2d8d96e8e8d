/*
 * Builds new heads and layers whose frame is seeded from the first layer, grows a muscle at its
 * end, and answers counts that tolerate missing indices. It also tallies a layer or head for
 * deletion messages and adds up the heap space the muscle's vectors and strings have reserved.
 * Every new layer's frame is copied from head 1 / layer 1, so that frame must be read before a
 * push can move it.
 */
#include "model/muscle/muscle.h"

namespace {
const ReferencePoints kIdentityFrame = {Point3{10, 0, 0}, Point3{0, 0, 0}, Point3{0, 0, 10}};
}  // namespace

// later layers copy head 1 / layer 1 as it stands now, not the current layer
ReferencePoints seedFrame(const Muscle& m) {
  if (m.heads.empty() || m.heads[0].layers.empty()) return kIdentityFrame;
  return m.heads[0].layers[0].frame;
}

Layer newLayer(const Muscle& m) { return Layer{seedFrame(m), {Fibre()}}; }

Head newHead(const Muscle& m) { return Head{"", true, {newLayer(m)}}; }

Head& appendHead(Muscle& m) {
  m.heads.push_back(newHead(m));
  return m.heads.back();
}

Layer& appendLayer(Muscle& m) {
  std::vector<Layer>& layers = m.heads.back().layers;
  // A last fibre that is already empty is left alone, so repeated calls add no extra empty fibres.
  if (!layers.empty() && !layers.back().fibres.empty() && !layers.back().fibres.back().empty())
    layers.back().fibres.emplace_back();
  Layer next = newLayer(m);  // seeded before the push: it may move the first layer
  layers.push_back(std::move(next));
  return layers.back();
}

unsigned layerCount(const Muscle& m, unsigned head) {
  // An index past the end gives 0, and fibreCount leans on this for a missing head too.
  return head < m.heads.size() ? unsigned(m.heads[head].layers.size()) : 0;
}

unsigned fibreCount(const Muscle& m, unsigned head, unsigned layer) {
  return layer < layerCount(m, head) ? unsigned(m.heads[head].layers[layer].fibres.size()) : 0;
}

MuscleTally tally(const Layer& layer) {
  MuscleTally t;
  t.layers = 1;
  for (const Fibre& f : layer.fibres) {
    t.points += f.size();
    // Only fibres holding points are counted, while layers stays 1 even for a layer with none.
    if (!f.empty()) ++t.fibres;
  }
  return t;
}

MuscleTally tally(const Head& head) {
  MuscleTally t;
  for (const Layer& l : head.layers) {
    const MuscleTally lt = tally(l);
    t.points += lt.points;
    t.fibres += lt.fibres;
    t.layers += 1;
  }
  return t;
}

namespace {
std::size_t bytesOf(const std::string& s) { return s.capacity(); }
template <class Parts>
std::size_t bytesOfParts(const Parts& parts) {
  // Reserved slots times the element size, plus what each element holds through its own heldBytes
  // overload.
  std::size_t n = parts.capacity() * sizeof(typename Parts::value_type);
  for (const auto& part : parts) n += heldBytes(part);
  return n;
}
}  // namespace

std::size_t heldBytes(const Fibre& f) { return f.capacity() * sizeof(Point3); }
std::size_t heldBytes(const Layer& l) { return bytesOfParts(l.fibres); }
std::size_t heldBytes(const Head& h) { return bytesOf(h.name) + bytesOfParts(h.layers); }

std::size_t heldBytes(const Landmarks& l) {
  std::size_t n = l.capacity() * sizeof(Landmark);
  for (const Landmark& one : l) n += bytesOf(one.name);
  return n;
}

std::size_t heldBytes(const Muscle& m) {
  return bytesOf(m.name) + bytesOfParts(m.heads) + heldBytes(m.landmarks);
}
