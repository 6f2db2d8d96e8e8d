#include "model/landmark_axis.h"

#include "model/reference_frame.h"

StoredAxis storedLineOfAction(const DigitizerApplication& model, PointSpace space,
                              LineOfAction& line) {
  const Landmark* origin = findLandmark(model.landmarks(), kOriginLandmark);
  const Landmark* insertion = findLandmark(model.landmarks(), kInsertionLandmark);
  if (!origin || !insertion || !(length(insertion->point - origin->point) > 0))
    return StoredAxis::none;
  // landmarks are kept in the digitiser's model axes, like the reference points
  line = {modelToArmAxes(origin->point), modelToArmAxes(insertion->point)};
  if (space == PointSpace::arm) return StoredAxis::found;
  const auto& frames = model.referencePoints();
  if (frames.empty() || frames[0].empty()) return StoredAxis::found;
  const ReferencePoints& first = frames[0][0];
  for (const auto& head : frames)
    for (const ReferencePoints& f : head)
      if (f != first) return StoredAxis::otherFrames;
  line = {expressInFrame(first, origin->point), expressInFrame(first, insertion->point)};
  return StoredAxis::found;
}
