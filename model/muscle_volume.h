#pragma once
// the volume and PCSA of a muscle and of each of its heads of fibres: from the masses
// weighed where they are given, else the convex hull's estimate. a muscle weighed only
// head by head is the sum of its heads' masses when every head of fibres has one.
#include <vector>

#include "model/muscle_architecture.h"

enum class VolumeSource {
  mass,          // the part's own mass
  headMasses,    // the muscle: the sum of its heads' masses
  hullEstimate,  // no mass: the convex hull of the part's fibre points
  none,          // no mass and no hull (fewer than four points, or all in one plane)
};

struct PartVolume {
  int head = -1;  // -1: the whole muscle
  std::size_t fibres = 0;
  double massGrams = 0;  // 0 when the volume is not from a mass
  VolumeSource source = VolumeSource::none;
  Pcsa pcsa;
};

// "mass", "heads' masses", "hull estimate", "none"
const char* volumeSourceName(VolumeSource source);

// the muscle first, then each head that has fibres (a head tracing a surface has none).
// masses in grams, 0 for none; headMasses indexed by head (shorter: the rest have none);
// density in g/cm^3
std::vector<PartVolume> volumesOf(const MuscleArchitecture& m, double muscleMassGrams,
                                  const std::vector<double>& headMassGrams, double density);
