#pragma once
// a fresh, empty editor for the tests of everything above it (the model never opens a
// serial port; the arm has its own owner in the shell).
#include <memory>

#include "model/edit/muscle_editor.h"

inline std::unique_ptr<MuscleEditor> offlineApp() { return std::make_unique<MuscleEditor>(); }

// muscle "m" as traced: head A with two fibres in layer 1 and one in layer 2 (three points
// each), head B with one fibre of two points
inline std::unique_ptr<MuscleEditor> twoHeadsTraced() {
  auto editor = offlineApp();
  editor->setMuscleName("m");
  editor->addHead();
  editor->setHeadName("A");
  for (int f = 0; f < 3; ++f) {
    if (f == 2) editor->addLayer();
    for (int k = 0; k < 3; ++k) editor->addPoint({10.0 * f, 5.0 * k, 1});
    editor->addFibre();
  }
  editor->addHead();
  editor->setHeadName("B");
  for (int k = 0; k < 2; ++k) editor->addPoint({-20, 5.0 * k, 1});
  editor->addFibre();
  return editor;
}
