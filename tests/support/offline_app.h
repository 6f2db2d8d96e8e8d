#pragma once
// a fresh, empty editor for the tests of everything above it (the model never opens a
// serial port; the arm has its own owner in the shell).
#include <memory>

#include "model/edit/muscle_editor.h"

inline std::unique_ptr<MuscleEditor> offlineApp() { return std::make_unique<MuscleEditor>(); }
