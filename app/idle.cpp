#include "app/idle.h"

#include "app/actions.h"
#include "app/arm_news.h"
#include "app/capture_feedback.h"
#include "app/frame_entry.h"
#include "model/operator_messages.h"

namespace {
// the stylus marker moved by less than this (mm) shows no change worth a frame
constexpr double kVisibleMove = 0.05;
}  // namespace

bool idleStep(UiState& ui) {
  // the first head, right after the muscle name, or after loading a file without heads
  if (ui.mode == Normal && ui.app->headNames().empty()) startNewHead(ui);
  const DigitizerApplication::CaptureCounts before = ui.app->captureCounts();
  bool redraw = takeArmNews(ui);
  const auto now = std::chrono::steady_clock::now();
  noteCaptures(ui, before, now);
  noteFrameEntryProgress(ui);
  // a failed autosave is reported and stays on show; the next finished fibre tries again
  if (ui.app->takeRecoveryDue()) autosave(ui);
  const Point3 moved = ui.app->tipPosition() - ui.drawnTip;
  // a message told since the last frame, one that expires, a capture ring fading
  const std::vector<OperatorMessage> told = operatorMessagesSince(ui.drawnMessage);
  return redraw || ui.app->revision() != ui.drawnRevision ||
         dot(moved, moved) > kVisibleMove * kVisibleMove || !told.empty() || now >= ui.redrawBy;
}
