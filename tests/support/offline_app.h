#pragma once
// an application object that never opens a serial port, for tests of everything above
// the arm.
#include <memory>

#include "model/digitizer_application.h"

inline std::unique_ptr<DigitizerApplication> offlineApp() {
  return std::make_unique<DigitizerApplication>(1, 19200, DigitizerApplication::ArmLink::offline);
}
