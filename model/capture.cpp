#include "model/digitizer_application.h"

void DigitizerApplication::pollArm(int& refPointIndex) {
  // TODO: request and read a sample once the session calls exist
  applySample(HciStatus::packetTimeout, arm_.tip, arm_.link.buttons, refPointIndex);
}

void DigitizerApplication::applySample(HciStatus status, const float tip[3], int buttons,
                                       int& refPointIndex) {
  (void)status;
  (void)tip;
  (void)buttons;
  (void)refPointIndex;
}
