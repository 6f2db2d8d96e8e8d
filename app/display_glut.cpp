#include "app/display_glut.h"

#include <GL/freeglut.h>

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

}  // namespace

void displayFrame(UiState& ui, int width, int height) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (ui.camera) ui.camera->applyView();
  {
    const ScenePass pass;
    drawGrid(ui.gridList, ui.viewCentre);
    if (ui.app) {
      // the mode is read before the overlay can change it
      drawStylus(stylusMarks(*ui.app, ui.viewCentre, ui.mode != ReferenceFrameEntry));
      drawFibres(visibleFibres(*ui.app));
    }
  }
  const Overlay overlay =
      buildOverlay({ui.app.get(), ui.textures, panelFor(ui.mode), ui.typedText, ui.refPointIndex},
                   width, height);
  drawOverlay(overlay, width, height);
  if (overlay.referenceFrameDone) ui.mode = Normal;
  glutSwapBuffers();
}
