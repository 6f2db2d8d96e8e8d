#pragma once
// muscles for the file tests, built as values: a head or a layer is added as the editor
// adds it (the seed frame, one empty fibre), the points written straight into the fibres.
#include <string>

#include "model/muscle/muscle.h"

inline Head& addHead(Muscle& m, const std::string& name = "") {
  Head& head = appendHead(m);
  head.name = name;
  return head;
}

// a layer after the last head's last one, as the editor adds it
inline Layer& addLayer(Muscle& m) { return appendLayer(m); }

inline Layer& lastLayer(Muscle& m) { return m.heads.back().layers.back(); }

// muscle M, head A, the seed frame, fibres (1,2,3) (1.5,2,3) and an empty one
inline Muscle exampleMuscle() {
  Muscle m;
  m.name = "M";
  addHead(m, "A").layers[0].fibres = {{{1, 2, 3}, {1.5, 2, 3}}, {}};
  return m;
}
