#include "app/capture_feedback.h"

#include "app/actions.h"

namespace {
std::size_t musclePoints(const DigitizerApplication& app) {
  std::size_t n = 0;
  for (const Head& head : app.heads())
    for (const Layer& layer : head)
      for (const Fibre& fibre : layer) n += fibre.size();
  return n;
}
}  // namespace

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
  // the muscle's first point: the view goes to where the arm works
  if (after.points != before.points && musclePoints(app) == 1) centreViewOn(ui, at);
  if (!ui.quiet && ui.ringBell) ui.ringBell(rings);
}
