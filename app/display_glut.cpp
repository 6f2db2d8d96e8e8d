#include "app/display_glut.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "render/message_list.h"
#include "render/overlay.h"
#include "render/overlay_gl.h"
#include "render/scene.h"
#include "render/scene_gl.h"

namespace {
OverlayPanel panelFor(int mode) {
  switch (mode) {
    case MuscleNameEntry: return OverlayPanel::muscleName;
    case HeadNameEntry: return OverlayPanel::headName;
    case RecoveryFileEntry: return OverlayPanel::recoveryFile;
    case ReferenceFrameEntry: return OverlayPanel::referenceFrame;
    default: return OverlayPanel::none;
  }
}

using Clock = std::chrono::steady_clock;

// a message that expires or a flash that fades needs a frame of its own even when
// nothing else changes. a timer cannot be taken back: an earlier need adds one, and any
// timer that fires lets the frame it asks for schedule the next
Clock::time_point timerDue = Clock::time_point::max();
void redrawTimer(int) {
  timerDue = Clock::time_point::max();
  glutPostRedisplay();
}
void redrawAt(Clock::time_point when, Clock::time_point now) {
  if (when >= timerDue) return;
  timerDue = when;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when - now).count();
  glutTimerFunc(unsigned(std::max<long long>(ms, 0) + 1), redrawTimer, 0);
}
// a flash animates: about 30 frames a second while it lasts
constexpr std::chrono::milliseconds kFlashFrame{33};
}  // namespace

void displayFrame(UiState& ui, int width, int height) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (ui.camera) ui.camera->applyView();
  drawGrid(ui.gridList, ui.viewCentre);
  if (ui.app) {
    // the mode is read before the overlay can change it
    drawStylus(stylusMarks(*ui.app, ui.viewCentre, ui.mode != ReferenceFrameEntry));
    drawFibres(visibleFibres(*ui.app));
  }
  const Clock::time_point now = Clock::now();
  const StatusLine status =
      buildStatusLine({ui.app.get(), ui.armStatus, ui.saveStatus, now, std::time(nullptr)});
  const ShownMessages messages = shownMessages(operatorMessagesSince(0), now);
  OverlayInput input{ui.app.get(), ui.textures, panelFor(ui.mode), ui.typedText, ui.refPointIndex};
  input.status = &status;
  input.messages = messages.newestFirst;
  const Overlay overlay = buildOverlay(input, width, height);
  drawOverlay(overlay, width, height);
  std::optional<Clock::time_point> next = messages.nextExpiry;
  if (ui.flash && ui.camera) {
    if (const auto ring = flashRing(*ui.flash, *ui.camera, width, height, now)) {
      drawFlashRing(*ring);
      next = next ? std::min(*next, now + kFlashFrame) : now + kFlashFrame;
    } else if (now - ui.flash->when >= kFlashFor) {
      ui.flash.reset();
    }
  }
  if (overlay.referenceFrameDone) ui.mode = Normal;
  glutSwapBuffers();
  if (next) redrawAt(*next, now);
}
