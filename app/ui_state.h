#pragma once
// the process-wide application state that every window callback shares.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/arm_owner.h"
#include "app/edit_state.h"
#include "files/muscle_folder.h"
#include "files/save_status.h"
#include "model/arm_status.h"
#include "model/capture/capture.h"
#include "model/edit/muscle_editor.h"
#include "render/camera.h"
#include "render/capture_flash.h"
#include "render/overlay.h"
#include "render/scene_picture_gl.h"

enum UiMode : int {
  Normal = 0,
  MuscleNameEntry = 1,
  HeadNameEntry = 2,
  ReferenceFrameEntry = 3,
  RecoveryFileEntry = 4,
  SaveElsewhereEntry = 5,  // the save panel, when the recovery file cannot be written
};

// the interface images as GL texture names; 0 when an image did not load
using UiTextures = OverlayTextures;

struct UiState {
  std::unique_ptr<MuscleEditor> editor;
  Capture capture;                // the stylus: its tip, its buttons, the frame entry's next touch
  std::unique_ptr<ArmOwner> arm;  // null in tests without an arm
  std::unique_ptr<Camera> camera;
  int mode = MuscleNameEntry;
  std::string typedText;
  Point3 viewCentre;
  RecoveryAlternation recovery;  // which recovery file the next autosave writes
  bool rotateDrag = false;
  bool panDrag = false;
  bool zoomDrag = false;
  bool viewMoving = false;  // a drag has moved the camera since its button went down
  int lastMouseX = 0;
  int lastMouseY = 0;
  unsigned gridList = 0;
  UiTextures textures;
  ArmStatus armStatus;  // as the link news last told it (arm_news.cpp)
  // what the last frame drew, so the next draws over it only where something changed
  // (app/display_glut.cpp); the window's thread alone touches it
  struct ShownFrame {
    // the grid and the fibres kept as pictures while they stay the same: a frame that only
    // moves the stylus marker or changes the overlay costs no walk over the muscle
    ScenePicture scene;
    // the back buffer still holds the last frame: the next draws over it only where
    // something changed, so a capture's frame costs about its point and texts
    bool backHoldsIt = false;
    int width = 0, height = 0;
    Overlay overlay;
    std::optional<FlashRing> ring;
  };
  ShownFrame shown;
  // what the last frame showed, so the loop draws again only when it changed (app/redraw.h)
  std::uint64_t drawnRevision = ~std::uint64_t(0);
  Point3 drawnTip;
  std::uint64_t drawnMessage = 0;  // the newest operator message the last frame knew of
  // when a frame is due although nothing changed: a message expires, a capture ring fades
  std::chrono::steady_clock::time_point redrawBy = std::chrono::steady_clock::time_point::max();
  bool inputSinceFrame = false;       // a key, the mouse or a resize since the last frame
  SaveStatus saveStatus;              // the last save's outcome
  std::optional<CaptureFlash> flash;  // the last capture, marked for a moment
  bool quiet = false;                 // --quiet: no bell
  // rings the bell `times` times (the window system's bell; tests put a recorder here)
  std::function<void(int times)> ringBell;
  // the muscle's revision (muscleRevision) when it was last saved or loaded
  std::uint64_t savedRevision = 0;
  // a close request was refused for a failed save: the next one closes anyway (cleared
  // when a save succeeds)
  bool closeRefused = false;
  // the request after that found nowhere to save (recovery file, fallback folders): the
  // window stayed with the reason; the next request quits and loses the work, loudly
  bool nowhereToSave = false;
  EditState edit;  // deletions waiting for a second press, renaming, the key overlay
  // the reference frame entry under way: the layer and the frame it had before, kept for
  // Escape and to compare the new landmarks with
  struct FrameEntry {
    unsigned head = 0, layer = 0;
    ReferencePoints before;
    std::size_t fibres = 0;  // the fibres with points the layer held
  };
  std::optional<FrameEntry> frameEntry;
  std::uint64_t landmarksReported = 0;  // the landmarks recorded that a message told of
};

// the one instance the window callbacks work on
UiState& uiState();

// reshape without GL: the aspect follows the window; a zero height keeps the old one
void reshapeCamera(Camera& camera, int width, int height);

// saves unsaved work (saveBeforeExit, and when that fails a fallback file), then destroys
// the arm's owner (which stops the sampler and disconnects the arm) and the editor; safe
// to run twice. when the work could be saved nowhere it says what was lost and where it
// tried, and a normal exit then ends with kExitWorkLost (a stop signal still ends the
// process by that signal)
void exitHook();
constexpr int kExitWorkLost = 1;
