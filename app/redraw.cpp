/*
 * frameWanted compares the UiState's drawn fields with the present to decide whether a frame is
 * due. noteFrameDrawn refreshes those fields and clears the input flag after each frame.
 * msUntilFrameDue turns redrawBy into the loop's sleep.
 */
#include "app/redraw.h"

#include <algorithm>

#include "model/operator_messages.h"
#include "model/units.h"

void noteInput(UiState& ui) { ui.inputSinceFrame = true; }

bool frameWanted(const UiState& ui, bool armNews, std::chrono::steady_clock::time_point now) {
  if (armNews || ui.inputSinceFrame || now >= ui.redrawBy) return true;
  if (ui.editor) {
    const Point3 moved = ui.capture.tipPosition() - ui.drawnTip;
    // squared lengths are compared, so no square root is needed.
    if (ui.editor->revision() != ui.drawnRevision ||
        dot(moved, moved) > kVisibleMoveMm * kVisibleMoveMm)
      return true;
  }
  return !operatorMessagesSince(ui.drawnMessage).empty();
}

void noteFrameDrawn(UiState& ui, std::uint64_t newestMessage,
                    std::chrono::steady_clock::time_point redrawBy) {
  // with no editor, the revision and tip stay as they were.
  if (ui.editor) {
    ui.drawnRevision = ui.editor->revision();
    ui.drawnTip = ui.capture.tipPosition();
  }
  ui.drawnMessage = newestMessage;
  ui.redrawBy = redrawBy;
  ui.inputSinceFrame = false;
}

int msUntilFrameDue(const UiState& ui, std::chrono::steady_clock::time_point now, int longestMs) {
  if (ui.redrawBy == std::chrono::steady_clock::time_point::max()) return longestMs;
  // for example, 40.3 ms ahead truncates to 40 and sleeps 41; a past moment clamps to 0.
  const long long dueMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(ui.redrawBy - now).count();
  // a millisecond more, so the frame is due when the loop wakes
  return int(std::clamp<long long>(dueMs + 1, 0, longestMs));
}
