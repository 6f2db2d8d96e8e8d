#include "app/capture_feedback.h"

#include "app/actions.h"

namespace {
std::size_t musclePoints(const Muscle& muscle) {
  std::size_t n = 0;
  for (const Head& head : muscle.heads)
    for (const Layer& layer : head.layers)
      for (const Fibre& fibre : layer.fibres) n += fibre.size();
  return n;
}
}  // namespace

void noteCaptures(UiState& ui, const Capture::Counts& before,
                  std::chrono::steady_clock::time_point now) {
  const MuscleEditor& editor = *ui.editor;
  const Capture::Counts& after = ui.capture.counts();
  int rings = 0;
  if (after.fibres != before.fibres) {
    rings = 2;
  } else if (after.points != before.points || after.referencePoints != before.referencePoints) {
    rings = 1;
  }
  if (rings == 0) return;
  // a point sits where the tip is, in the layer's frame; a reference point is drawn raw
  const bool reference = after.referencePoints != before.referencePoints;
  const Point3 tip = ui.capture.tipPosition();
  const Point3 at = reference ? tip : editor.toReferenceFrame(tip);
  ui.flash = CaptureFlash{at, now, rings == 2};
  // the muscle's first point: the view goes to where the arm works
  if (after.points != before.points && musclePoints(editor.muscle()) == 1) centreViewOn(ui, at);
  if (!ui.quiet && ui.ringBell) ui.ringBell(rings);
}
