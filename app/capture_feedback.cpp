#include "app/capture_feedback.h"

void noteCaptures(UiState& ui, const DigitizerApplication::CaptureCounts& before,
                  std::chrono::steady_clock::time_point now) {
  const DigitizerApplication& app = *ui.app;
  const DigitizerApplication::CaptureCounts& after = app.captureCounts();
  int rings = 0;
  if (after.fibres != before.fibres) {
    rings = 2;
  } else if (after.points != before.points || after.referencePoints != before.referencePoints) {
    rings = 1;
  }
  if (rings == 0) return;
  // a point sits where the tip is, in the layer's frame; a reference point is drawn raw
  const bool reference = after.referencePoints != before.referencePoints;
  const Point3 at = reference ? app.tipPosition() : app.toReferenceFrame(app.tipPosition());
  ui.flash = CaptureFlash{at, now, rings == 2};
  if (!ui.quiet && ui.ringBell) ui.ringBell(rings);
}
