#pragma once
// the one application object: the muscle with its heads, layers, fibres and points,
// the selection that editing acts on, the per-layer reference points, the stylus tip
// and the capture rules that turn stylus samples into points. it knows nothing of the
// arm's link: the shell's arm owner (app/arm_owner.h) hands it the samples.
//
// operations that act on the current selection do nothing while the muscle has no head;
// operations given an index out of range do nothing (or answer 0 / false). the one
// exception is selectFibre, which keeps any index: while no fibre has it, the operations
// on the current fibre do nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/edit_history.h"
#include "model/landmark_fit.h"
#include "model/muscle.h"

// a sample's tip: read just now, or the last good one kept after a failed read (its
// buttons still count for the second button)
enum class SampleTip { fresh, stale };

class DigitizerApplication {
 public:
  DigitizerApplication() = default;
  DigitizerApplication(const DigitizerApplication&) = delete;
  DigitizerApplication& operator=(const DigitizerApplication&) = delete;

  unsigned headCount() const { return unsigned(heads_.size()); }
  unsigned layerCount(unsigned head) const;
  unsigned fibreCount(unsigned head, unsigned layer) const;
  unsigned currentHead() const { return currentHead_; }
  unsigned currentLayer() const { return currentLayer_; }
  unsigned currentFibre() const { return currentFibre_; }

  void selectFibre(unsigned index);
  void selectLayer(unsigned index);
  void selectHead(unsigned index);
  void addHead();
  void addLayer();
  void addFibre();
  void addPoint(Point3 p);
  void appendStoredPoint(unsigned head, unsigned layer, unsigned fibre, Point3 p);
  void appendStoredPoints(unsigned head, unsigned layer, unsigned fibre, const Point3* p,
                          std::size_t n);
  // room for n points in that fibre, so a load that knows the count does not grow it
  void reserveStoredPoints(unsigned head, unsigned layer, unsigned fibre, std::size_t n);
  void deleteLastPoint();

  std::string muscleName() const { return muscleName_; }
  void setMuscleName(const std::string& name);
  const std::vector<std::string>& headNames() const { return headNames_; }
  void setHeadName(const std::string& name);
  bool showsAllLayers(unsigned head) const;
  void setShowAllLayers(unsigned head, bool show);

  void setReferencePoint(unsigned head, unsigned layer, unsigned index, Point3 p);
  Point3 toReferenceFrame(Point3 p) const;

  // landmarks: a frame entry takes this many touches (3 to kMaxLandmarks) while the muscle
  // has no landmarks of its own yet; the first layer's entry sets them (the touches in its
  // new frame, kept in memory only), and every later entry touches as many and gets the
  // frame fitted to them all
  void setLandmarkCount(int n);
  int landmarksExpected() const;
  const std::vector<Point3>& landmarkTemplate() const { return landmarkTemplate_; }
  // the fit of the last entry that was fitted, taken once by the shell for its message
  std::optional<LandmarkFit> takeLandmarkFit();

  Point3 tipPosition() const { return tipPosition_; }
  bool takeRecoveryDue();

  // counts every change to the muscle (names, heads, layers, fibres, points, reference
  // points, selection, layer visibility); equal counts mean nothing was changed, so
  // saving and drawing can tell whether there is news
  std::uint64_t revision() const { return revision_; }
  // counts the changes to the muscle alone (what a point file holds but the view centre):
  // selecting, showing or hiding layers leave it; equal counts mean there is nothing new
  // to save
  std::uint64_t muscleRevision() const { return muscleRevision_; }

  // the last change to the model, when it was a point appended to a fibre: lets the
  // drawing add that point to a cached picture instead of drawing everything again
  struct AppendedPoint {
    std::uint64_t revision = 0;  // the revision the append made (0: none yet)
    unsigned head = 0, layer = 0, fibre = 0;
  };
  AppendedPoint lastAppendedPoint() const { return lastAppend_; }
  // the capture rules for one sample: tip (arm axes, mm) and button bits; refPointIndex
  // -1 adds points, 0..2 records that reference point of the current layer
  void applySample(SampleTip read, const float tip[3], int buttons, int& refPointIndex);
  void clearMuscle();
  // the muscle of another object (name, heads, names, reference points, flags and
  // selection) replaces this one's; a load builds into a staging object first, so a file
  // that is refused leaves the model on screen as it was
  void takeMuscle(DigitizerApplication& from);
  // removes the last head (a head whose name entry was cancelled) and makes the last of
  // the others current
  void removeLastHead();

  // what the arm's buttons have done so far, counted for feedback (a flash, the bell):
  // a caller compares two readings to see what one poll did
  struct CaptureCounts {
    std::uint64_t points = 0;           // points added by button 1
    std::uint64_t fibres = 0;           // fibres finished by button 2
    std::uint64_t referencePoints = 0;  // reference points recorded
    std::uint64_t refusedReferencePoints = 0;
  };
  const CaptureCounts& captureCounts() const { return captureCounts_; }

  // landmarks touched with the stylus (model/landmark_edits.cpp): the next press of the
  // point button records the armed one in model axes, replacing one of the same name, as
  // one step of the history; setLandmarks is the reader's (no step)
  const Landmarks& landmarks() const { return landmarks_; }
  void armLandmark(const std::string& name) { landmarkArmed_ = name; }
  const std::string& armedLandmark() const { return landmarkArmed_; }
  void recordLandmark(const std::string& name, Point3 p);
  void setLandmarks(Landmarks landmarks);
  std::uint64_t landmarksRecorded() const { return landmarksRecorded_; }
  const std::string& lastLandmark() const { return lastLandmark_; }

  // read access for the drawing and the files
  const std::vector<Head>& heads() const { return heads_; }
  const std::vector<std::vector<ReferencePoints>>& referencePoints() const {
    return referencePoints_;
  }

  // editing above the point, each change a step of the history (model/muscle_edits.cpp).
  // done: the muscle changed, and `what` says how ("deleted fibre 3 of layer 2 of head 1
  // (12 points)"); otherwise `what` says why nothing changed
  struct EditOutcome {
    bool done = false;
    std::string what;
  };
  // the current fibre goes; the layer's first empty fibre becomes current, or a new one
  EditOutcome deleteCurrentFibre();
  // the current layer goes (not a head's only layer); the layer before it becomes current
  EditOutcome deleteCurrentLayer();
  // the current head goes (never the last); the head before it becomes current
  EditOutcome deleteCurrentHead();
  // why the current layer or head cannot go, in words for the operator; "" when it can
  std::string layerDeletionRefusal() const;
  std::string headDeletionRefusal() const;
  // the current fibre goes to the previous (-1) or next (+1) layer of its head, its points
  // re-expressed from the old layer's frame into the new one's, and stays current there
  EditOutcome moveCurrentFibre(int towards);
  // every change to the muscle can be undone and redone, step by step; an undo that would
  // leave the muscle without a head is not done
  EditOutcome undo();
  EditOutcome redo();
  EditHistory& history() { return history_; }

 private:
  MuscleFields fields() {
    return {muscleName_, headNames_, showAllLayers_, heads_, referencePoints_, landmarks_};
  }
  Selection selection() const { return {currentHead_, currentLayer_, currentFibre_}; }
  void setSelection(Selection s);
  bool recording() const { return history_.keeps(); }
  void record(std::string what, Selection before, std::vector<edit::Op> ops);
  void record(std::string what, Selection before, edit::Op op);
  // removes the current fibre and makes the layer's first empty fibre current (a new one
  // when there is none), adding what it did to ops
  void removeCurrentFibre(std::vector<edit::Op>& ops);
  void selectFirstEmptyFibre(std::vector<edit::Op>& ops);
  bool hasCurrentFibre() const;
  Fibre& currentFibreRef() { return heads_[currentHead_][currentLayer_][currentFibre_]; }
  ReferencePoints seedReferencePoints() const;
  bool acceptsReferencePoint(int index, Point3 p) const;

  AppendedPoint lastAppend_;
  bool fibreButtonArmed_ = true;
  bool pointButtonArmed_ = true;
  Point3 tipPosition_;
  std::uint32_t currentHead_ = 0;
  std::uint32_t currentLayer_ = 0;
  std::uint32_t currentFibre_ = 0;
  std::string muscleName_;
  std::vector<std::string> headNames_;
  std::vector<bool> showAllLayers_;
  std::vector<Head> heads_;
  std::vector<std::vector<ReferencePoints>> referencePoints_;
  Landmarks landmarks_;
  std::string landmarkArmed_;  // the landmark the next point press records ("" for none)
  std::uint64_t landmarksRecorded_ = 0;
  std::string lastLandmark_;
  bool recoveryDue_ = false;
  std::uint64_t revision_ = 0;
  std::uint64_t muscleRevision_ = 0;
  CaptureCounts captureCounts_;
  EditHistory history_;
  bool toldHistoryFull_ = false;  // the operator knows the history forgets its oldest steps
  int landmarkCount_ = 3;
  std::vector<Point3> landmarkTemplate_;  // layer-frame coordinates of the first layer's
  std::vector<Point3> entryTouches_;      // model axes, the entry under way
  std::optional<LandmarkFit> landmarkFit_;
  void finishLandmarks();
};
