#pragma once
// a fresh, empty model for the tests of everything above it (the model never opens a
// serial port; the arm has its own owner in the shell).
#include <memory>

#include "model/digitizer_application.h"

inline std::unique_ptr<DigitizerApplication> offlineApp() {
  return std::make_unique<DigitizerApplication>();
}
