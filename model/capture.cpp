#include "model/digitizer_application.h"
#include "model/operator_messages.h"
#include "model/reference_frame.h"
#include "model/units.h"

namespace {
constexpr int kPointButton = 1;
constexpr int kFibreButton = 2;
constexpr int kBothButtons = 3;
}  // namespace

// false (and a message) when p as reference point `index` would leave the current layer
// without a usable frame; the operator can then touch a better point
bool DigitizerApplication::acceptsReferencePoint(int index, Point3 p) const {
  ReferencePoints r = referencePoints_[currentHead_][currentLayer_];
  r[index] = p;
  if (index == 1 && length(r[0] - r[1]) <= kTouchToleranceMm) {
    tellOperatorAbout(
        MessageTopic::referenceFrame, MessageKind::error,
        "Reference point 2 is too close to reference point 1; touch another point.\n");
    return false;
  }
  if (index == 2 && isDegenerateFrame(r, kTouchToleranceMm)) {
    tellOperatorAbout(
        MessageTopic::referenceFrame, MessageKind::error,
        "Reference point 3 is too close to the line through reference points 1 and 2; "
        "touch another point.\n");
    return false;
  }
  return true;
}

void DigitizerApplication::applySample(SampleTip read, const float tip[3], int buttons,
                                       int& refPointIndex) {
  // presses before the first head (or after loading a file without heads) are ignored,
  // but the latches still follow the buttons
  const bool hasHead = currentHead_ < heads_.size();
  if (read == SampleTip::fresh) {
    // arm axes (x, y, z) to model axes with y up
    tipPosition_ = Point3{double(tip[0]), double(tip[2]), -double(tip[1])};
    if (pointButtonArmed_ && buttons == kPointButton) {
      pointButtonArmed_ = false;
      if (hasHead && refPointIndex == -1 && !landmarkArmed_.empty()) {
        // a landmark is no point of a fibre: it stays in model axes, in no layer's frame.
        // saved at once, as a finished fibre is: it is one whole touch of work
        recordLandmark(landmarkArmed_, tipPosition_);
        landmarkArmed_.clear();
        recoveryDue_ = true;
      } else if (hasHead && refPointIndex == -1) {
        addPoint(tipPosition_);
        ++captureCounts_.points;
      } else if (hasHead && refPointIndex >= 0 && refPointIndex < landmarksExpected()) {
        if (refPointIndex > 2 || acceptsReferencePoint(refPointIndex, tipPosition_)) {
          if (refPointIndex == 0) entryTouches_.clear();
          if (refPointIndex <= 2)
            setReferencePoint(currentHead_, currentLayer_, unsigned(refPointIndex), tipPosition_);
          entryTouches_.push_back(tipPosition_);
          if (++refPointIndex == landmarksExpected()) {
            finishLandmarks();
            refPointIndex = -1;
          }
          ++captureCounts_.referencePoints;
        } else {
          ++captureCounts_.refusedReferencePoints;
        }
      }
    }
  }
  // the second button acts on the last good sample's bits even after a failed read
  if (fibreButtonArmed_ && buttons == kFibreButton) {
    fibreButtonArmed_ = false;
    if (hasHead) {
      addFibre();
      recoveryDue_ = true;
      ++captureCounts_.fibres;
    }
  }
  // both buttons down re-arms nothing; any other value re-arms the buttons not down
  if (buttons != kBothButtons) {
    if (buttons != kPointButton) pointButtonArmed_ = true;
    if (buttons != kFibreButton) fibreButtonArmed_ = true;
  }
}

void DigitizerApplication::setLandmarkCount(int n) {
  landmarkCount_ = n < 3 ? 3 : n > kMaxLandmarks ? kMaxLandmarks : n;
}

int DigitizerApplication::landmarksExpected() const {
  return landmarkTemplate_.size() >= 3 ? int(landmarkTemplate_.size()) : landmarkCount_;
}

std::optional<LandmarkFit> DigitizerApplication::takeLandmarkFit() {
  std::optional<LandmarkFit> f;
  f.swap(landmarkFit_);
  return f;
}

// the entry's touches are all in: the first layer's set the landmarks in its new
// three-point frame; another layer's frame is fitted to the landmarks when the muscle has
// them, and stays the three-point frame of today otherwise
void DigitizerApplication::finishLandmarks() {
  if (entryTouches_.size() != std::size_t(landmarksExpected())) return;
  if (currentHead_ == 0 && currentLayer_ == 0) {
    landmarkTemplate_.clear();
    for (Point3 p : entryTouches_) landmarkTemplate_.push_back(toReferenceFrame(p));
    return;
  }
  if (landmarkTemplate_.size() != entryTouches_.size()) return;
  LandmarkFit fit = fitLandmarks(landmarkTemplate_, entryTouches_);
  if (!fit.fitted) return;
  for (unsigned i = 0; i < 3; ++i) setReferencePoint(currentHead_, currentLayer_, i, fit.frame[i]);
  landmarkFit_ = std::move(fit);
}
