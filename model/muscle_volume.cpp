/*
 * Works out the volume and PCSA of a muscle and of each head that has fibres, muscle first.
 * partVolume fills one entry from pcsaOf and records where its volume came from. volumesOf chooses
 * the muscle's mass between its own and the sum of its heads', then gathers each fibre head's own
 * fibres.
 */
#include "model/muscle_volume.h"

namespace {
PartVolume partVolume(int head, const std::vector<const FibreArchitecture*>& fibres,
                      double massGrams, VolumeSource weighed, double density,
                      const HullVolume& hull) {
  PartVolume v;
  v.head = head;
  v.fibres = fibres.size();
  v.pcsa = pcsaOf(fibres, massGrams, density, hull);
  if (v.pcsa.fromMass) {
    v.source = weighed;
    v.massGrams = massGrams;
  } else if (hull.estimated) {
    v.source = VolumeSource::hullEstimate;
  }
  return v;
}
}  // namespace

const char* volumeSourceName(VolumeSource source) {
  switch (source) {
    case VolumeSource::mass: return "mass";
    case VolumeSource::headMasses: return "heads' masses";
    case VolumeSource::hullEstimate: return "hull estimate";
    case VolumeSource::none: break;
  }
  return "none";
}

std::vector<PartVolume> volumesOf(const MuscleArchitecture& m, double muscleMassGrams,
                                  const std::vector<double>& headMassGrams, double density) {
  // A head past the end of headMassGrams has no mass, that is 0.
  const auto headMass = [&](unsigned h) {
    return h < headMassGrams.size() ? headMassGrams[h] : 0.0;
  };
  std::vector<const FibreArchitecture*> all;
  all.reserve(m.fibres.size());
  for (const FibreArchitecture& f : m.fibres) all.push_back(&f);

  // a muscle weighed head by head: every head of fibres must have its mass, or the sum
  // would be a part taken for the whole
  double sum = 0;
  // This starts false, so a muscle with only surface heads falls back to its own mass. Heads 0 (12
  // g), 1 (surface) and 2 (8 g) sum to 20 g; with head 2 at 0 the loop stops and the sum goes
  // unused.
  bool everyHead = false;
  for (unsigned h = 0; h < m.heads.size(); ++h) {
    if (m.heads[h].isSurface) continue;
    everyHead = headMass(h) > 0;
    if (!everyHead) break;
    sum += headMass(h);
  }
  std::vector<PartVolume> volumes;
  // The muscle's own mass wins whenever it is given; the heads' sum is used only when it is not.
  if (muscleMassGrams > 0 || !everyHead)
    volumes.push_back(partVolume(-1, all, muscleMassGrams, VolumeSource::mass, density, m.hull));
  else
    volumes.push_back(partVolume(-1, all, sum, VolumeSource::headMasses, density, m.hull));

  for (unsigned h = 0; h < m.heads.size(); ++h) {
    if (m.heads[h].isSurface) continue;
    std::vector<const FibreArchitecture*> own;
    for (const FibreArchitecture* f : all)
      if (f->head == h) own.push_back(f);
    volumes.push_back(
        partVolume(int(h), own, headMass(h), VolumeSource::mass, density, m.heads[h].hull));
  }
  return volumes;
}
