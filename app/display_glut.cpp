#include "app/display_glut.h"

#include <GL/freeglut.h>

#include "render/overlay.h"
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
    case ReferenceFrameEntry: return OverlayPanel::referenceFrame;
    default: return OverlayPanel::none;
  }
}

}  // namespace

void displayFrame(UiState& ui, int width, int height) {
  // the grid and the fibres are kept as pictures while they stay the same: a frame that
  // only moves the stylus marker or changes the overlay costs no walk over the muscle
  static ScenePicture scene;
  if (ui.camera) {
    // the mode is read before the overlay can change it
    const StylusMarks marks =
        ui.app ? stylusMarks(*ui.app, ui.viewCentre, ui.mode != ReferenceFrameEntry)
               : StylusMarks{};
    scene.draw(*ui.camera, ui.gridList, ui.viewCentre, ui.app.get(), marks, width, height);
  } else {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const ScenePass pass;
    drawGrid(ui.gridList, ui.viewCentre);
    if (ui.app) {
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
  if (ui.app) {
    ui.drawnRevision = ui.app->revision();
    ui.drawnTip = ui.app->tipPosition();
  }
}
