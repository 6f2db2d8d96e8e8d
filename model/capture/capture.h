#pragma once
// capture: the rules that turn the arm's samples into points, fibres, reference points and
// landmarks. it holds what belongs to the stylus and not to the muscle (the button latches,
// the tip, the reference point or landmark the next touch records) and makes each change
// through the editor, so a capture is a step of the history like any edit.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/edit/muscle_editor.h"
#include "model/landmark_fit.h"

// a sample's tip: read just now, or the last good one kept after a failed read (its
// buttons still count for the second button)
enum class SampleTip { fresh, stale };

class Capture {
 public:
  // the capture rules for one sample: tip (arm axes, mm) and button bits
  void applySample(SampleTip read, const float tip[3], int buttons, MuscleEditor& editor);

  // the last good tip, in model axes (mm, y up)
  Point3 tipPosition() const { return tipPosition_; }
  // a fibre was finished or a landmark recorded since the last call: time for a recovery save
  bool takeRecoveryDue();

  // the frame entry: -1 while points are captured; 0, 1, 2, ... while the next touch records
  // that reference point (or landmark) of the current layer
  int referencePointIndex() const { return refPointIndex_; }
  void startFrameEntry() { refPointIndex_ = 0; }
  void endFrameEntry() { refPointIndex_ = -1; }

  // landmarks: a frame entry takes this many touches (3 to kMaxLandmarks) while the muscle
  // has no landmarks of its own yet; the first layer's entry sets them (the touches in its
  // new frame, kept in memory only), and every later entry touches as many and gets the
  // frame fitted to them all. a muscle loaded or cleared since forgets them.
  void setLandmarkCount(int n);
  int landmarksExpected(const MuscleEditor& editor) const;
  const std::vector<Point3>& landmarkTemplate(const MuscleEditor& editor) const;
  // the fit of the last entry that was fitted, taken once by the shell for its message
  std::optional<LandmarkFit> takeLandmarkFit();

  // what the arm's buttons have done so far, counted for feedback (a flash, the bell):
  // a caller compares two readings to see what one poll did
  struct Counts {
    std::uint64_t points = 0;           // points added by button 1
    std::uint64_t fibres = 0;           // fibres finished by button 2
    std::uint64_t referencePoints = 0;  // reference points recorded
    std::uint64_t refusedReferencePoints = 0;
  };
  const Counts& counts() const { return counts_; }

  // the next press of the point button records the armed landmark (model axes) instead of
  // a point
  void armLandmark(const std::string& name) { landmarkArmed_ = name; }
  const std::string& armedLandmark() const { return landmarkArmed_; }
  std::uint64_t landmarksRecorded() const { return landmarksRecorded_; }
  const std::string& lastLandmark() const { return lastLandmark_; }

 private:
  void pressPoint(MuscleEditor& editor);
  void touchReferencePoint(MuscleEditor& editor);
  bool acceptsReferencePoint(const MuscleEditor& editor, int index, Point3 p) const;
  void finishLandmarks(MuscleEditor& editor);

  bool fibreButtonArmed_ = true;
  bool pointButtonArmed_ = true;
  Point3 tipPosition_;
  int refPointIndex_ = -1;
  bool recoveryDue_ = false;
  Counts counts_;
  std::string landmarkArmed_;  // the landmark the next point press records ("" for none)
  std::uint64_t landmarksRecorded_ = 0;
  std::string lastLandmark_;
  int landmarkCount_ = 3;
  // layer-frame coordinates of the first layer's touches, for the muscle as it was when
  // they were taken (its editor's count of replacements then)
  std::vector<Point3> landmarkTemplate_;
  std::uint64_t templateOf_ = 0;
  std::vector<Point3> entryTouches_;  // model axes, the entry under way
  std::optional<LandmarkFit> landmarkFit_;
};
