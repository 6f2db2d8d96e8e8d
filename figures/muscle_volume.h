#pragma once
// the volume and PCSA of a muscle and of each of its heads of fibres, so that they never
// contradict each other: the muscle's from its mass, else the sum of its heads' masses,
// else the alpha shape of its fibres' points. a head's from its own mass, else its share of
// what the muscle's volume leaves over the weighed heads, shared by the heads' alpha
// shapes; with no mass anywhere, its share of the muscle's estimate likewise. the convex
// hull stands beside each as the estimate it used to be.
#include <vector>

#include "figures/muscle_architecture.h"

enum class VolumeSource {
  mass,          // the part's own mass
  headMasses,    // the muscle: the sum of its heads' masses
  shareOfMass,   // a head: its alpha shape's share of the muscle's mass left to it
  alphaShape,    // no mass: the alpha shape of the part's fibres' points
  shareOfShape,  // a head: its alpha shape's share of the muscle's
  none,          // no volume: `missing` says why
};

// why a part has no volume
enum class VolumeMissing {
  none,
  fewFibres,    // fewer than kVolumeFibres fibres
  flat,         // the points span no volume (one plane, one line)
  mixedFrames,  // its layers' frames disagree in the space measured
  massesSpent,  // the weighed heads hold all of the muscle's mass
  noShare,      // the muscle's volume is known but this head has no shape to share it by
};

struct PartVolume {
  int head = -1;  // -1: the whole muscle
  std::size_t fibres = 0;
  double massGrams = 0;  // the mass the volume is from (its share, for a share), else 0
  VolumeSource source = VolumeSource::none;
  VolumeMissing missing = VolumeMissing::none;
  HullVolume hull;            // beside it, whatever the source
  AlphaShapeVolume envelope;  // likewise
  Pcsa pcsa;
};

// "mass", "heads' masses", "share of muscle's mass", "alpha shape", "share of muscle's
// alpha shape", "none"
const char* volumeSourceName(VolumeSource source);

// the muscle first, then each head that has fibres (a head tracing a surface has none).
// masses in grams, 0 for none; headMasses indexed by head (shorter: the rest have none);
// density in g/cm^3
std::vector<PartVolume> volumesOf(const MuscleArchitecture& m, double muscleMassGrams,
                                  const std::vector<double>& headMassGrams, double density);
