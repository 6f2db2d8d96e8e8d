/*
 * Builds the line of action from the origin and insertion landmarks, which are kept in model axes.
 * For arm space, both ends are turned into arm axes. For stored space, every layer must share the
 * first layer's frame, and both ends are expressed in it.
 */
#include "model/landmark_axis.h"

#include "model/reference_frame.h"

StoredAxis storedLineOfAction(const Muscle& muscle, PointSpace space, LineOfAction& line) {
  const Landmark* origin = findLandmark(muscle.landmarks, kOriginLandmark);
  const Landmark* insertion = findLandmark(muscle.landmarks, kInsertionLandmark);
  if (!origin || !insertion || !(length(insertion->point - origin->point) > 0))
    return StoredAxis::none;
  // landmarks are kept in the digitiser's model axes, like the reference points
  line = {modelToArmAxes(origin->point), modelToArmAxes(insertion->point)};
  if (space == PointSpace::arm) return StoredAxis::found;
  if (muscle.heads.empty() || muscle.heads[0].layers.empty()) return StoredAxis::found;
  const ReferencePoints& first = muscle.heads[0].layers[0].frame;
  for (const Head& head : muscle.heads)
    for (const Layer& layer : head.layers)
      if (layer.frame != first) return StoredAxis::otherFrames;
  line = {expressInFrame(first, origin->point), expressInFrame(first, insertion->point)};
  return StoredAxis::found;
}
