#include "model/capture/capture.h"

#include "model/operator_messages.h"
#include "model/reference_frame.h"
#include "model/units.h"

namespace {
constexpr int kPointButton = 1;
constexpr int kFibreButton = 2;
constexpr int kBothButtons = 3;
const std::vector<Point3> kNoTemplate;
}  // namespace

// false (and a message) when p as reference point `index` would leave the current layer
// without a usable frame; the operator can then touch a better point
bool Capture::acceptsReferencePoint(const MuscleEditor& editor, int index, Point3 p) const {
  const Selection at = editor.selection();
  ReferencePoints r = editor.muscle().heads[at.head].layers[at.layer].frame;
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

void Capture::applySample(SampleTip read, const float tip[3], int buttons, MuscleEditor& editor) {
  // presses before the first head (or after loading a file without heads) are ignored,
  // but the latches still follow the buttons
  const bool hasHead = editor.currentHead() < editor.headCount();
  if (read == SampleTip::fresh) {
    // arm axes (x, y, z) to model axes with y up
    tipPosition_ = Point3{double(tip[0]), double(tip[2]), -double(tip[1])};
    if (pointButtonArmed_ && buttons == kPointButton) {
      pointButtonArmed_ = false;
      if (hasHead) pressPoint(editor);
    }
  }
  // the second button acts on the last good sample's bits even after a failed read
  if (fibreButtonArmed_ && buttons == kFibreButton) {
    fibreButtonArmed_ = false;
    if (hasHead) {
      editor.addFibre();
      recoveryDue_ = true;
      ++counts_.fibres;
    }
  }
  // both buttons down re-arms nothing; any other value re-arms the buttons not down
  if (buttons != kBothButtons) {
    if (buttons != kPointButton) pointButtonArmed_ = true;
    if (buttons != kFibreButton) fibreButtonArmed_ = true;
  }
}

// button 1 on a muscle with a head: a landmark when one is armed, else a point, else the
// frame entry's next touch
void Capture::pressPoint(MuscleEditor& editor) {
  if (refPointIndex_ == -1 && !landmarkArmed_.empty()) {
    // a landmark is no point of a fibre: it stays in model axes, in no layer's frame.
    // saved at once, as a finished fibre is: it is one whole touch of work
    editor.recordLandmark(landmarkArmed_, tipPosition_);
    ++landmarksRecorded_;
    lastLandmark_ = std::move(landmarkArmed_);
    landmarkArmed_.clear();
    recoveryDue_ = true;
  } else if (refPointIndex_ == -1) {
    editor.addPoint(tipPosition_);
    ++counts_.points;
  } else if (refPointIndex_ >= 0 && refPointIndex_ < landmarksExpected(editor)) {
    touchReferencePoint(editor);
  }
}

void Capture::touchReferencePoint(MuscleEditor& editor) {
  const int index = refPointIndex_;
  if (index <= 2 && !acceptsReferencePoint(editor, index, tipPosition_)) {
    ++counts_.refusedReferencePoints;
    return;
  }
  if (index == 0) entryTouches_.clear();
  if (index <= 2)
    editor.setReferencePoint(editor.currentHead(), editor.currentLayer(), unsigned(index),
                             tipPosition_);
  entryTouches_.push_back(tipPosition_);
  if (++refPointIndex_ == landmarksExpected(editor)) {
    finishLandmarks(editor);
    refPointIndex_ = -1;
  }
  ++counts_.referencePoints;
}

bool Capture::takeRecoveryDue() {
  const bool due = recoveryDue_;
  recoveryDue_ = false;
  return due;
}

void Capture::setLandmarkCount(int n) {
  landmarkCount_ = n < 3 ? 3 : n > kMaxLandmarks ? kMaxLandmarks : n;
}

const std::vector<Point3>& Capture::landmarkTemplate(const MuscleEditor& editor) const {
  return templateOf_ == editor.replacements() ? landmarkTemplate_ : kNoTemplate;
}

int Capture::landmarksExpected(const MuscleEditor& editor) const {
  const std::size_t n = landmarkTemplate(editor).size();
  return n >= 3 ? int(n) : landmarkCount_;
}

std::optional<LandmarkFit> Capture::takeLandmarkFit() {
  std::optional<LandmarkFit> f;
  f.swap(landmarkFit_);
  return f;
}

// the entry's touches are all in: the first layer's set the landmarks in its new
// three-point frame; another layer's frame is fitted to the landmarks when the muscle has
// them, and stays the three-point frame of today otherwise
void Capture::finishLandmarks(MuscleEditor& editor) {
  if (entryTouches_.size() != std::size_t(landmarksExpected(editor))) return;
  const unsigned head = editor.currentHead(), layer = editor.currentLayer();
  if (head == 0 && layer == 0) {
    landmarkTemplate_.clear();
    templateOf_ = editor.replacements();
    for (Point3 p : entryTouches_) landmarkTemplate_.push_back(editor.toReferenceFrame(p));
    return;
  }
  const std::vector<Point3>& known = landmarkTemplate(editor);
  if (known.size() != entryTouches_.size()) return;
  LandmarkFit fit = fitLandmarks(known, entryTouches_);
  if (!fit.fitted) return;
  for (unsigned i = 0; i < 3; ++i) editor.setReferencePoint(head, layer, i, fit.frame[i]);
  landmarkFit_ = std::move(fit);
}
