#pragma once
// the muscle as a value: a muscle holds heads, a head holds layers, a layer holds its
// reference frame and its fibres, a fibre holds points. what the point file saves, the
// figures measure and the window draws; nothing here knows of editing, capture or files.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "model/muscle/landmarks.h"
#include "model/muscle/point3.h"

// points in the frame of the fibre's layer (mm)
using Fibre = std::vector<Point3>;

// the three reference points of one layer: indices 0, 1, 2 (shown as 1, 2, 3), in model
// axes; they define the frame the layer's points are stored in
using ReferencePoints = std::array<Point3, 3>;

struct Layer {
  ReferencePoints frame{};
  std::vector<Fibre> fibres;
};

struct Head {
  std::string name;           // "" until the operator names it
  bool showAllLayers = true;  // the window shows every layer, or only the current one
  std::vector<Layer> layers;
};

struct Muscle {
  std::string name;
  std::vector<Head> heads;
  // named points touched on the specimen (model axes); saved beside the point file
  Landmarks landmarks;
};

// the frame a new layer starts with: a copy of the first layer's as it stands, or, for
// the muscle's first layer, points that make its frame the identity
ReferencePoints seedFrame(const Muscle& m);
// a new layer: the seed frame and one empty fibre to trace into
Layer newLayer(const Muscle& m);
// a new head: unnamed, showing all its layers, with one new layer
Head newHead(const Muscle& m);

// the muscle grown at its end as tracing grows it: a new head; a new layer in the last
// head, whose last layer's last fibre is finished first by an empty one when it holds
// points (so a muscle built so saves as the digitiser would have traced it)
Head& appendHead(Muscle& m);
Layer& appendLayer(Muscle& m);

// counts that answer 0 for indices the muscle does not have
unsigned layerCount(const Muscle& m, unsigned head);
unsigned fibreCount(const Muscle& m, unsigned head, unsigned layer);

// points, fibres that hold points, and layers of a part of the muscle (for what a
// deletion takes away)
struct MuscleTally {
  std::size_t points = 0;
  unsigned fibres = 0;
  unsigned layers = 0;
};
MuscleTally tally(const Layer& layer);
MuscleTally tally(const Head& head);

// the memory a muscle holds (its points, names and the vectors around them)
std::size_t heldBytes(const Muscle& m);
std::size_t heldBytes(const Head& h);
std::size_t heldBytes(const Layer& l);
std::size_t heldBytes(const Fibre& f);
std::size_t heldBytes(const Landmarks& l);
