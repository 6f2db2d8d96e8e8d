#include "app/idle.h"

#include "app/actions.h"
#include "app/arm_news.h"
#include "app/capture_feedback.h"
#include "app/frame_entry.h"
#include "app/landmark_entry.h"
#include "app/redraw.h"

bool idleStep(UiState& ui) {
  // the first head, right after the muscle name, or after loading a file without heads
  if (ui.mode == Normal && ui.editor->headCount() == 0) startNewHead(ui);
  const Capture::Counts before = ui.capture.counts();
  const bool armNews = takeArmNews(ui);
  const auto now = std::chrono::steady_clock::now();
  noteCaptures(ui, before, now);
  noteFrameEntryProgress(ui);
  noteLandmarkProgress(ui);
  // a failed autosave is reported and stays on show; the next finished fibre tries again
  if (ui.capture.takeRecoveryDue()) autosave(ui);
  return frameWanted(ui, armNews, now);
}
