/*
 * Follows a reference frame entry on one layer from start to report. noteFrameEntryStart keeps the
 * layer's frame and its count of fibres with points in ui.frameEntry. cancelFrameEntry writes that
 * kept frame back. noteFrameEntryProgress runs after the arm's samples: once the capture no longer
 * waits for a reference point, it clears the entry and reports the landmark fit, a plain set, or
 * the movement that landmarkChange measures against the kept frame. An entry that was never
 * started gets no report.
 */
#include "app/frame_entry.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "model/operator_messages.h"

namespace {
// a layer past the head's last gives 0, and fibres without points are not counted.
std::size_t fibresWithPoints(const Muscle& muscle, unsigned head, unsigned layer) {
  if (layer >= layerCount(muscle, head)) return 0;
  const std::vector<Fibre>& fibres = muscle.heads[head].layers[layer].fibres;
  return std::size_t(
      std::count_if(fibres.begin(), fibres.end(), [](const Fibre& f) { return !f.empty(); }));
}

// whether some other layer of the muscle has a frame of its own: its fibres are then drawn
// in other axes, apart from this layer's
bool otherFramesDiffer(const Muscle& muscle, unsigned head, unsigned layer) {
  const std::vector<Head>& heads = muscle.heads;
  const ReferencePoints& mine = heads[head].layers[layer].frame;
  // only other layers that hold points count, so an empty layer in a different frame changes
  // nothing.
  for (std::size_t h = 0; h < heads.size(); ++h)
    for (std::size_t l = 0; l < heads[h].layers.size(); ++l)
      if ((h != head || l != layer) && fibresWithPoints(muscle, unsigned(h), unsigned(l)) > 0 &&
          heads[h].layers[l].frame != mine)
        return true;
  return false;
}
}  // namespace

LandmarkChange landmarkChange(const ReferencePoints& before, const ReferencePoints& after) {
  LandmarkChange c{0, 0};
  // the three points form a cycle of the pairs 0-1, 1-2 and 2-0 through j = (i + 1) % 3. If every
  // landmark shifts by 10 mm, moved is 10 and spacing is 0: a rigid shift still counts as the same
  // points.
  for (int i = 0; i < 3; ++i) {
    c.moved = std::max(c.moved, length(after[i] - before[i]));
    const int j = (i + 1) % 3;
    const double was = length(before[j] - before[i]), is = length(after[j] - after[i]);
    c.spacing = std::max(c.spacing, std::abs(is - was));
  }
  return c;
}

void noteFrameEntryStart(UiState& ui) {
  const MuscleEditor& editor = *ui.editor;
  const unsigned head = editor.currentHead(), layer = editor.currentLayer();
  // with no current layer nothing is kept, so a later cancel restores nothing and no report
  // follows.
  if (head >= editor.headCount() || layer >= editor.layerCount(head)) return;
  // F again during an entry restarts it: the frame to go back to is still the first one
  if (ui.frameEntry && ui.frameEntry->head == head && ui.frameEntry->layer == layer) return;
  UiState::FrameEntry entry;
  entry.head = head;
  entry.layer = layer;
  // the frame is copied now, before the entry's points overwrite it.
  entry.before = editor.muscle().heads[head].layers[layer].frame;
  entry.fibres = fibresWithPoints(editor.muscle(), head, layer);
  ui.frameEntry = entry;
  // a layer without fibres that hold points gets no warning, because there is nothing for the new
  // frame to move.
  if (entry.fibres > 0)
    tellOperatorAbout(MessageTopic::referenceFrame, MessageKind::info,
                      "Layer %u holds %zu fibre%s, which the new frame places: touch the same %d "
                      "landmarks. Escape: no change.\n",
                      layer + 1, entry.fibres, entry.fibres == 1 ? "" : "s",
                      ui.capture.landmarksExpected(editor));
}

void cancelFrameEntry(UiState& ui) {
  if (ui.frameEntry) {
    const UiState::FrameEntry& e = *ui.frameEntry;
    // all three points are written back through the editor; without an entry, the capture and the
    // mode are still ended below.
    for (unsigned i = 0; i < 3; ++i) ui.editor->setReferencePoint(e.head, e.layer, i, e.before[i]);
    tellOperatorAbout(MessageTopic::referenceFrame, MessageKind::info,
                      "Layer %u keeps its reference frame.\n", e.layer + 1);
  }
  ui.frameEntry.reset();
  ui.capture.endFrameEntry();
  // only the entry mode returns to Normal; any other mode is left as it is.
  if (ui.mode == ReferenceFrameEntry) ui.mode = Normal;
}

namespace {
// the frame fitted to every landmark: how well they were touched, and the one to touch
// again when one lies far off the others
void tellLandmarkFit(unsigned layer, const LandmarkFit& fit) {
  std::string each;
  char one[48];
  // residuals are numbered from 1, giving "1: 0.40, 2: 0.55"; snprintf bounds each entry to the
  // buffer.
  for (std::size_t i = 0; i < fit.residuals.size(); ++i) {
    std::snprintf(one, sizeof one, "%s%zu: %.2f", i ? ", " : "", i + 1, fit.residuals[i]);
    each += one;
  }
  // with no outlier (a negative index) this stays empty, so the trailing %s adds nothing.
  char off[160] = "";
  if (fit.outlier >= 0)
    std::snprintf(off, sizeof off,
                  " \u2014 landmark %d lies %.1f mm off where the others put it: press F and "
                  "touch the landmarks again",
                  fit.outlier + 1, fit.outlierMiss);
  tellOperatorAbout(MessageTopic::referenceFrame,
                    fit.outlier >= 0 ? MessageKind::error : MessageKind::success,
                    "Layer %u reference frame fitted to %zu landmarks: FRE %.2f mm (landmark %s "
                    "mm)%s.\n",
                    layer + 1, fit.residuals.size(), fit.fre, each.c_str(), off);
}
}  // namespace

void noteFrameEntryProgress(UiState& ui) {
  // a reference point index of -1 means the capture has finished asking for points; until then the
  // entry stays open.
  if (!ui.frameEntry || ui.capture.referencePointIndex() != -1) return;
  // the entry is copied because the reset on the next line destroys the original; resetting before
  // any return means each entry is reported once.
  const UiState::FrameEntry e = *ui.frameEntry;
  ui.frameEntry.reset();
  const std::optional<LandmarkFit> fit = ui.capture.takeLandmarkFit();
  const MuscleEditor& editor = *ui.editor;
  // the layer may have been deleted during the entry, in which case nothing is reported.
  if (e.head >= editor.headCount() || e.layer >= editor.layerCount(e.head)) return;
  const ReferencePoints& now = editor.muscle().heads[e.head].layers[e.layer].frame;
  // a fit from the capture takes precedence over comparing the landmarks with the kept frame.
  if (fit) {
    tellLandmarkFit(e.layer, *fit);
  } else if (e.fibres == 0) {
    tellOperatorAbout(MessageTopic::referenceFrame, MessageKind::success,
                      "Layer %u reference frame set.\n", e.layer + 1);
  } else {
    const LandmarkChange c = landmarkChange(e.before, now);
    // only the spacing decides: moved 40 mm with spacing 1.2 mm is a success, while a spacing of 5
    // mm is an error.
    if (c.spacing > kSameLandmarksMm)
      tellOperatorAbout(MessageTopic::referenceFrame, MessageKind::error,
                        "Layer %u reference frame set: the landmarks moved by %.0f mm \u2014 not "
                        "the same three points?\n",
                        e.layer + 1, c.moved);
    else
      tellOperatorAbout(MessageTopic::referenceFrame, MessageKind::success,
                        "Layer %u reference frame set: the landmarks moved by %.1f mm, spaced as "
                        "before (%.1f mm).\n",
                        e.layer + 1, c.moved, c.spacing);
  }
  // this follows every finished entry, whichever report came before it.
  if (otherFramesDiffer(editor.muscle(), e.head, e.layer))
    tellOperatorAbout(
        MessageTopic::view, MessageKind::info,
        "Layers in their own frames are drawn apart; stelvane convert --space arm gives the "
        "arm's axes.\n");
}
