#pragma once
// the 3-D scene of a frame (grid, stylus marks, fibres) drawn from two kept pictures,
// each colour and depth: the grid, and the fibres alone. a frame that only moves the
// stylus marker or changes the overlay puts them back and draws the marker between them,
// so it looks exactly as drawing everything again in that order; a point appended to the
// current fibre is drawn over that frame, and into the fibres' picture only once the frame
// is on screen (catchUp), so the frame that shows a capture waits for no read-back. when
// the back buffer still holds the last frame, only what changed is put back. while
// the view moves nothing is kept: each frame draws the scene straight, a large muscle thinned
// (drag_detail.h); the first still frame after it is the full picture again.
#include <cstdint>
#include <optional>
#include <vector>

#include "render/camera.h"
#include "render/drag_detail.h"
#include "render/pixel_rect.h"
#include "render/scene.h"

class MuscleEditor;

class ScenePicture {
 public:
  // the scene of a frame: the grid at centre, then (with an editor) the stylus marks
  // and the fibres, as drawGrid, drawStylus and drawFibres in that order would.
  // viewMoving: a drag is turning, panning or zooming the view.
  // overLastFrame: the back buffer still holds the last frame this drew, and these
  // rectangles need the scene again (the overlay changed there); when the kept pictures
  // serve, only they, the marker's old and new places and a new point are drawn. returns
  // the rectangles drawn, or nullopt for the whole window
  std::optional<std::vector<PixelRect>> draw(const Camera& camera, unsigned& gridList,
                                             Point3 centre, const MuscleEditor* editor,
                                             const StylusMarks& marks, int width, int height,
                                             bool viewMoving = false,
                                             const std::vector<PixelRect>* overLastFrame = nullptr);
  // after the frame is shown: the point the last frame drew over the fibres goes into
  // their picture, ready for the next frame. a frame drawn without this first draws the
  // fibres again from the model. true when it drew (in the back buffer, so the next frame
  // is drawn whole)
  bool catchUp(const Camera& camera, const MuscleEditor& editor, int width, int height);
  // the next frame draws everything again (tests, benchmarks)
  void invalidate() { valid_ = false, lastKept_ = false; }
  // how the last frame was made: everything again, a point added, the pictures reused,
  // drawn straight without keeping anything, or drawn straight while the view moved
  enum class Made { everything, appendedPoint, reused, direct, moving };
  Made lastMade() const { return made_; }

 private:
  struct Layer {
    std::vector<std::uint32_t> colour;
    std::vector<float> depth;
  };
  using Rect = PixelRect;
  void grab(Layer& layer, bool withDepth = true);
  void putColour(const Layer& layer, Rect r);
  void putDepth(const Layer& layer, Rect r);
  Rect whole() const { return {0, 0, width_, height_}; }
  // where these scene points can land in the window, a few pixels around for the widths
  // of points and lines; the whole window when one lies behind the eye
  Rect reach(const Point3* points, std::size_t count) const;
  Rect stylusReach(const StylusMarks& marks) const;
  bool sameView(const double (&matrices)[32], Point3 centre, int width, int height) const;
  // the steps of a frame: everything drawn straight (nothing kept); the grid's picture
  // made again when the view changed (false then); the fibres' picture brought up to the
  // model; the two pictures laid together with the marker between them
  void drawDirect(unsigned& gridList, Point3 centre, const MuscleEditor* editor,
                  const StylusMarks& marks);
  bool keepGridPicture(unsigned& gridList, Point3 centre, int width, int height);
  void keepFibresPicture(const MuscleEditor& editor);
  void drawAppended(const MuscleEditor& editor);
  // the grid's and the fibres' pictures laid together in r, with the marker (when given)
  // between them; the grid's and the fibres' pictures laid together everywhere, kept
  void compose(const Camera& camera, const StylusMarks* marks, Rect r);
  void keepScenePicture(const Camera& camera);
  // whether the window has a stencil buffer (asked once)
  bool hasStencil();
  // the pictures brought up to the model: reused, the new point to draw over the frame
  // (true; redo grows by where it lands), or made again
  bool refreshPictures(const Camera& camera, const MuscleEditor& editor, bool viewKept, Rect& redo);
  // the scene's picture put back over the last frame where the overlay changed and where
  // the marker was: the rectangles the frame changed
  std::vector<PixelRect> putSceneOverLastFrame(const std::vector<PixelRect>& overLastFrame,
                                               Rect redo);
  void drawMoving(const Camera& camera, unsigned& gridList, Point3 centre,
                  const MuscleEditor& editor, const StylusMarks& marks, int height);

  bool valid_ = false;
  bool hasStencil_ = false, checkedStencil_ = false;
  int width_ = 0, height_ = 0;
  double matrices_[32] = {};
  Point3 centre_;
  std::uint64_t revision_ = 0;
  unsigned head_ = 0, layer_ = 0, fibre_ = 0;  // the current fibre the picture shows
  // a point drawn over the last frame, not yet in the fibres' picture: the model's
  // revision with it
  bool pending_ = false;
  std::uint64_t pendingRevision_ = 0;
  Layer grid_, fibres_;
  // the two laid together without the marker (colour only): what a frame shows wherever
  // the marker cannot reach, so only the marker's rectangle is composed again each frame
  Layer scene_;
  Made made_ = Made::everything;
  // the last frame came from the kept pictures and is still in the back buffer as drawn;
  // where it composed the marker (and a new point)
  bool lastKept_ = false;
  Rect lastRedo_{0, 0, 0, 0};
  // the thinned muscle of the last moving frame, for the model it was made from
  DragDetail moving_;
  const MuscleEditor* movingEditor_ = nullptr;
  std::uint64_t movingRevision_ = 0;
  LayerReach movingReach_;      // where its current layer lies
  double movingTolerance_ = 0;  // how far its current layer's line may stray, in mm
};
