/*
 * Looks up a landmark by its exact name, taking the first match, and names the next touch from the
 * first free name in a fixed order.
 */
#include "model/muscle/landmarks.h"

const Landmark* findLandmark(const Landmarks& landmarks, const std::string& name) {
  for (const Landmark& l : landmarks)
    if (l.name == name) return &l;
  return nullptr;
}

std::string nextLandmarkName(const Landmarks& landmarks) {
  if (!findLandmark(landmarks, kOriginLandmark)) return kOriginLandmark;
  if (!findLandmark(landmarks, kInsertionLandmark)) return kInsertionLandmark;
  // Gaps are refilled: with origin, insertion and "landmark 2" kept, the next touch is "landmark
  // 1".
  for (int n = 1;; ++n) {
    const std::string name = "landmark " + std::to_string(n);
    if (!findLandmark(landmarks, name)) return name;
  }
}
