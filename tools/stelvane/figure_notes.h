#pragma once
// why a figure is n/a, or what it stands for when it is not what its column says: the
// texts measure's summary, the report's tables and its page show beside the numbers.
#include <string>

#include "figures/muscle_volume.h"

// "" when the part has a volume
std::string volumeNote(const PartVolume& v, PointSpace space);
// "" when the part has both PCSAs
std::string pcsaNote(const PartVolume& v, const MuscleArchitecture& m, bool hasAxis);
// the pennation at one end of a head (head -1: every head), "" when it is plainly the angle
// to an aponeurosis
std::string paNote(const MuscleArchitecture& m, int head, FibreEnd end, bool hasAxis);
// "" unless the muscle's frames disagree (then no thirds, no whole-muscle hull)
std::string framesNote(const MuscleArchitecture& m, bool head, int index);
