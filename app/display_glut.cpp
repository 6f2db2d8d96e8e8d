#include "app/display_glut.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "app/actions.h"
#include "app/edit_actions.h"
#include "app/present_glut.h"
#include "app/redraw.h"
#include "render/message_list.h"
#include "render/overlay.h"
#include "render/overlay_damage.h"
#include "render/overlay_gl.h"
#include "render/scene.h"
#include "render/scene_gl.h"
#include "render/scene_picture_gl.h"

namespace {
OverlayPanel panelFor(int mode) {
  switch (mode) {
    case MuscleNameEntry: return OverlayPanel::muscleName;
    case HeadNameEntry: return OverlayPanel::headName;
    case RecoveryFileEntry: return OverlayPanel::recoveryFile;
    case SaveElsewhereEntry: return OverlayPanel::saveElsewhere;
    case ReferenceFrameEntry: return OverlayPanel::referenceFrame;
    default: return OverlayPanel::none;
  }
}

using Clock = std::chrono::steady_clock;
// a capture ring animates at about 30 frames a second while it lasts
constexpr std::chrono::milliseconds kFlashFrame{33};

// what the frame shows over the scene, and by when the next one is due although nothing
// changed (a message that expires, a ring that fades)
struct FrameParts {
  Overlay overlay;
  std::optional<FlashRing> ring;
  Clock::time_point redrawBy;
  bool referenceFrameEntry = false;  // read before the overlay can end the entry
  std::uint64_t newestMessage = 0;
};

FrameParts frameParts(UiState& ui, int width, int height) {
  FrameParts parts;
  const Clock::time_point now = Clock::now();
  StatusLine status = buildStatusLine({ui.editor.get(), ui.armStatus, ui.saveStatus, now,
                                       std::time(nullptr), hasUnsavedChanges(ui)});
  // a deletion waiting for its second press says on the status line what would go
  const std::string pending = pendingDeletionPrompt(ui, now);
  if (!pending.empty()) status.work = pending;
  const std::vector<OperatorMessage> told = operatorMessagesSince(0);
  parts.newestMessage = told.empty() ? 0 : told.back().sequence;
  const ShownMessages messages = shownMessages(told, now);
  OverlayInput input{ui.editor.get(), ui.textures, panelFor(ui.mode), ui.typedText,
                     ui.capture.referencePointIndex()};
  input.status = &status;
  input.messages = messages.newestFirst;
  input.textWidth = overlayTextWidth;
  input.showKeys = ui.edit.showKeys;
  if (ui.arm) input.consoleQuestion = ui.arm->consoleQuestion();
  parts.referenceFrameEntry = ui.mode == ReferenceFrameEntry;
  parts.overlay = buildOverlay(input, width, height);
  parts.redrawBy = messages.nextExpiry.value_or(Clock::time_point::max());
  if (!pending.empty()) parts.redrawBy = std::min(parts.redrawBy, ui.edit.pending.until);
  if (ui.flash && ui.camera) {
    parts.ring = flashRing(*ui.flash, *ui.camera, width, height, now);
    if (now - ui.flash->when >= kFlashFor)
      ui.flash.reset();
    else
      parts.redrawBy = std::min(parts.redrawBy, now + kFlashFrame);
  }
  return parts;
}

// the scene: over the last frame where only the overlay's changes and the stylus need
// drawing again (the rectangles drawn are returned), else whole (none returned)
std::optional<std::vector<PixelRect>> drawSceneOf(UiState& ui, int width, int height,
                                                  bool referenceFrameEntry,
                                                  const OverlayChanges* overLast) {
  if (ui.camera) {
    const StylusMarks marks = ui.editor ? stylusMarks(*ui.editor, ui.capture.tipPosition(),
                                                      ui.viewCentre, !referenceFrameEntry)
                                        : StylusMarks{};
    return ui.shown.scene.draw(*ui.camera, ui.gridList, ui.viewCentre, ui.editor.get(), marks,
                               width, height, ui.viewMoving, overLast ? &overLast->rects : nullptr);
  }
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const ScenePass pass;
  drawGrid(ui.gridList, ui.viewCentre);
  if (ui.editor) {
    drawStylus(
        stylusMarks(*ui.editor, ui.capture.tipPosition(), ui.viewCentre, !referenceFrameEntry));
    drawFibres(visibleFibres(*ui.editor));
  }
  return std::nullopt;
}
}  // namespace

void displayFrame(UiState& ui, int width, int height) {
  UiState::ShownFrame& last = ui.shown;
  const FrameParts parts = frameParts(ui, width, height);
  const Overlay& overlay = parts.overlay;
  const std::optional<FlashRing>& ring = parts.ring;
  const bool sameSize = width == last.width && height == last.height;
  if (!sameSize && last.width > 0) followWindowSize(last.backHoldsIt);
  const bool overLast = last.backHoldsIt && sameSize;
  OverlayChanges overlayChanged;
  if (overLast)
    overlayChanged = overlayChanges({&last.overlay, last.ring}, {&overlay, ring}, width, height,
                                    overlayTextWidth);
  const std::optional<std::vector<PixelRect>> drawn = drawSceneOf(
      ui, width, height, parts.referenceFrameEntry, overLast ? &overlayChanged : nullptr);
  drawOverlay(overlay, width, height, ring, drawn ? &*drawn : nullptr, overlayChanged.ringAdded);
  if (overlay.referenceFrameDone) ui.mode = Normal;
  // what differs from the last frame: all of it, or where this one drew
  PixelRect changed{0, 0, width, height};
  if (drawn) {
    changed = {0, 0, 0, 0};
    for (const PixelRect& r : *drawn) changed = unite(changed, r);
    if (overlayChanged.ringAdded) changed = unite(changed, ringReach(*ring));
  }
  last.backHoldsIt = presentFrame(width, height, changed);
  last.width = width, last.height = height;
  last.overlay = overlay;
  last.ring = ring;
  // a point drawn over this frame goes into the kept picture now it is on screen (drawing
  // it there: the back buffer no longer holds the frame)
  if (ui.camera && ui.editor && last.scene.catchUp(*ui.camera, *ui.editor, width, height))
    last.backHoldsIt = false;
  noteFrameDrawn(ui, parts.newestMessage, parts.redrawBy);
}
