/*
 * Handles landmarks touched with the stylus. beginLandmark arms a name on the capture, and
 * cancelLandmark disarms it by arming "". noteLandmarkProgress compares the capture's count of
 * recorded landmarks with ui.landmarksReported, so each recording is reported once.
 */
#include "app/landmark_entry.h"

#include "model/operator_messages.h"

namespace {
// the names K steps through: the two ends of the line of action, the recorded free ones,
// and a new free one
std::vector<std::string> landmarkCycle(const Landmarks& landmarks) {
  // origin and insertion always lead the cycle, followed by the free landmarks in their recorded
  // order and then a new name chosen as if both ends were already recorded.
  std::vector<std::string> names{kOriginLandmark, kInsertionLandmark};
  for (const Landmark& l : landmarks)
    if (l.name != kOriginLandmark && l.name != kInsertionLandmark) names.push_back(l.name);
  Landmarks all = landmarks;
  all.push_back({kOriginLandmark, {}});
  all.push_back({kInsertionLandmark, {}});
  names.push_back(nextLandmarkName(all));
  return names;
}
}  // namespace

void beginLandmark(UiState& ui) {
  const MuscleEditor& editor = *ui.editor;
  if (editor.headCount() == 0) return;
  // with nothing armed, the next name comes from the recorded landmarks alone.
  std::string name = nextLandmarkName(editor.landmarks());
  const std::string armed = ui.capture.armedLandmark();
  if (!armed.empty()) {
    const std::vector<std::string> cycle = landmarkCycle(editor.landmarks());
    // an armed name moves on to the next name in the cycle, and the last name wraps back to the
    // origin. An armed name that is not in the cycle keeps the default.
    for (std::size_t i = 0; i < cycle.size(); ++i)
      if (cycle[i] == armed) name = cycle[(i + 1) % cycle.size()];
  }
  ui.capture.armLandmark(name);
  // "(again)" marks a name that already has a recorded point.
  const bool again = findLandmark(editor.landmarks(), name) != nullptr;
  tellOperatorAbout(MessageTopic::landmark, MessageKind::info,
                    "Landmark \"%s\"%s: touch it and press button 1 (K: the next one, Escape: "
                    "none).\n",
                    name.c_str(), again ? " (again)" : "");
}

bool cancelLandmark(UiState& ui) {
  // an empty armed name means nothing is armed.
  if (ui.capture.armedLandmark().empty()) return false;
  ui.capture.armLandmark("");
  tellOperatorAbout(MessageTopic::landmark, MessageKind::info, "No landmark recorded.\n");
  return true;
}

void noteLandmarkProgress(UiState& ui) {
  const std::uint64_t recorded = ui.capture.landmarksRecorded();
  // several recordings between two passes are reported as one, under the last name.
  if (recorded == ui.landmarksReported) return;
  ui.landmarksReported = recorded;
  const Landmarks& all = ui.editor->landmarks();
  const std::string& name = ui.capture.lastLandmark();
  const Landmark* l = findLandmark(all, name);
  // a name that is not found still advances the counter but produces no message.
  if (!l) return;
  tellOperatorAbout(MessageTopic::landmark, MessageKind::success,
                    "Landmark \"%s\" recorded at %.1f %.1f %.1f mm (the arm's axes)%s.\n",
                    l->name.c_str(),
                    // kept in model axes (x, z, -y of the arm's); told in the arm's, as its
                    // readout and --axis give them. + 0.0: no "-0.0"
                    l->point.x + 0.0, -l->point.z + 0.0, l->point.y + 0.0,

                    findLandmark(all, kOriginLandmark) && findLandmark(all, kInsertionLandmark)
                        ? "; the line of action is origin to insertion"
                        : "");
}
