/*
 * turns the window system's button and motion events into changes of UiState. a button event
 * records the pointer and sets one drag flag per button, and a left press either confirms a text
 * entry or runs the overlay command under it. motion turns the held drag into a camera orbit, pan
 * or zoom, scaled by the window's size. the motion handler depends on onMouseButton having set the
 * drag flags and the last position.
 */
#include "app/mouse.h"

#include "app/actions.h"
#include "render/overlay_hit_test.h"
#include "render/window_layout.h"

namespace {
// the window system's numbers for the buttons and for a button going down
constexpr int kLeftButton = 0;    // rotates the view, and clicks the overlay's buttons
constexpr int kMiddleButton = 1;  // pans
constexpr int kRightButton = 2;   // zooms
constexpr int kButtonDown = 0;

// the entry modes with a text field and an OK button; ReferenceFrameEntry is not among them, so a
// left press there does nothing here.
bool isTextEntry(int mode) {
  return mode == MuscleNameEntry || mode == HeadNameEntry || mode == RecoveryFileEntry ||
         mode == SaveElsewhereEntry;
}

// commands that need the editor do nothing while there is none; a hit of any other kind falls to
// default.
void runCommand(UiState& ui, OverlayHit hit) {
  MuscleEditor* editor = ui.editor.get();
  switch (hit.kind) {
    case OverlayHitKind::addLayer:
      if (editor) editor->addLayer();
      break;
    case OverlayHitKind::addHead: startNewHead(ui); break;
    case OverlayHitKind::exportScene: exportScene(ui); break;
    case OverlayHitKind::importRaw: beginRecoveryImport(ui); break;
    case OverlayHitKind::setReferenceFrame: beginReferenceFrame(ui); break;
    case OverlayHitKind::headIcon:
      // toggles the clicked head's own setting, not the current head's.
      if (editor) editor->setShowAllLayers(hit.head, !editor->showsAllLayers(hit.head));
      break;
    case OverlayHitKind::headTab:
      if (editor) editor->selectHead(hit.head);
      break;
    default: break;
  }
}
}  // namespace

void onMouseButton(UiState& ui, int button, int state, int x, int y, int width, int height) {
  ui.lastMouseX = x;
  ui.lastMouseY = y;
  const bool down = state == kButtonDown;
  // the frame after a release is the still, full picture again
  if (!down) ui.viewMoving = false;
  if (button == kRightButton) ui.zoomDrag = down;
  if (button == kMiddleButton) ui.panDrag = down;
  // the middle and right buttons only set their drag flags.
  if (button != kLeftButton) return;
  ui.rotateDrag = down;
  if (!down) return;
  if (isTextEntry(ui.mode)) {
    // OK with nothing typed is ignored.
    if (hitsTextOk(x, y, width, height) && !ui.typedText.empty()) commitTextEntry(ui);
  } else if (ui.mode == Normal) {
    runCommand(ui, hitTestCommands(x, y, width, ui.editor ? ui.editor->headCount() : 0,
                                   ui.editor ? ui.editor->currentHead() : 0));
  }
}

void onMouseMotion(UiState& ui, int x, int y, int width, int height) {
  if (ui.mode != Normal) return;
  // for example, 80 px across an 800 px wide window orbits by 0.1.
  const double dx = x - ui.lastMouseX, dy = y - ui.lastMouseY;
  // a zero-sized window gives no fractions to move by
  if (ui.camera && width > 0 && height > 0) {
    // with several buttons held, rotating wins over panning and panning over zooming.
    if (ui.rotateDrag)
      ui.camera->orbit(dx / width, dy / height);
    else if (ui.panDrag)
      ui.camera->pan(dy / height, dx / width);
    else if (ui.zoomDrag)
      ui.camera->zoom(layout::kZoomPerWindowHeight * dy / height);
    if ((ui.rotateDrag || ui.panDrag || ui.zoomDrag) && (dx != 0 || dy != 0)) ui.viewMoving = true;
  }
  // the next delta is measured from here.
  ui.lastMouseX = x;
  ui.lastMouseY = y;
}
