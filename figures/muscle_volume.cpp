#include "figures/muscle_volume.h"

namespace {
constexpr double kMm3PerCm3 = 1000;

// what an estimate-less part lacks
VolumeMissing estimateMissing(std::size_t fibres, bool mixed) {
  if (mixed) return VolumeMissing::mixedFrames;
  if (fibres < kVolumeFibres) return VolumeMissing::fewFibres;
  return VolumeMissing::flat;
}

std::vector<const FibreArchitecture*> fibresOf(const MuscleArchitecture& m, int head) {
  std::vector<const FibreArchitecture*> out;
  for (const FibreArchitecture& f : m.fibres)
    if (head < 0 || f.head == unsigned(head)) out.push_back(&f);
  return out;
}

void finish(PartVolume& v, const MuscleArchitecture& m, double volume) {
  v.pcsa = pcsaOf(fibresOf(m, v.head), v.source == VolumeSource::none ? 0 : volume);
}
}  // namespace

const char* volumeSourceName(VolumeSource source) {
  switch (source) {
    case VolumeSource::mass: return "mass";
    case VolumeSource::headMasses: return "heads' masses";
    case VolumeSource::shareOfMass: return "share of muscle's mass";
    case VolumeSource::alphaShape: return "alpha shape";
    case VolumeSource::shareOfShape: return "share of muscle's alpha shape";
    case VolumeSource::none: break;
  }
  return "none";
}

std::vector<PartVolume> volumesOf(const MuscleArchitecture& m, double muscleMassGrams,
                                  const std::vector<double>& headMassGrams, double density) {
  const auto headMass = [&](unsigned h) {
    return h < headMassGrams.size() ? headMassGrams[h] : 0.0;
  };
  const double mm3PerGram = density > 0 ? kMm3PerCm3 / density : 0;
  PartVolume muscle;
  muscle.fibres = m.fibres.size();
  muscle.hull = m.hull;
  muscle.envelope = m.envelope;
  // a muscle weighed head by head: every head of fibres must have its mass, or the sum
  // would be a part taken for the whole
  double weighed = 0, shapes = 0;
  bool everyHead = true;
  for (unsigned h = 0; h < m.heads.size(); ++h) {
    if (m.heads[h].isSurface) continue;
    everyHead = everyHead && headMass(h) > 0;
    weighed += headMass(h);
    if (!(headMass(h) > 0) && m.heads[h].envelope.estimated) shapes += m.heads[h].envelope.mm3;
  }
  double volume = 0;
  if (muscleMassGrams > 0 || (everyHead && weighed > 0)) {
    muscle.source = muscleMassGrams > 0 ? VolumeSource::mass : VolumeSource::headMasses;
    muscle.massGrams = muscleMassGrams > 0 ? muscleMassGrams : weighed;
    volume = muscle.massGrams * mm3PerGram;
  } else if (m.envelope.estimated) {
    muscle.source = VolumeSource::alphaShape;
    volume = m.envelope.mm3;
  } else {
    muscle.missing = estimateMissing(m.fibres.size(), m.mixedFrames);
  }
  finish(muscle, m, volume);
  std::vector<PartVolume> volumes{muscle};

  // what the muscle's volume leaves to the heads without a mass of their own
  const bool fromMass = muscle.source == VolumeSource::mass;
  const bool shared = fromMass || muscle.source == VolumeSource::alphaShape;
  const double left = shared ? volume - weighed * mm3PerGram : 0;
  for (unsigned h = 0; h < m.heads.size(); ++h) {
    const HeadArchitecture& head = m.heads[h];
    if (head.isSurface) continue;
    PartVolume v;
    v.head = int(h);
    v.fibres = head.fibres;
    v.hull = head.hull;
    v.envelope = head.envelope;
    double own = 0;
    if (headMass(h) > 0) {
      v.source = VolumeSource::mass;
      v.massGrams = headMass(h);
      own = v.massGrams * mm3PerGram;
    } else if (shared) {
      if (!(left > 0))
        v.missing = VolumeMissing::massesSpent;
      else if (!head.envelope.estimated || !(shapes > 0))
        v.missing = head.mixedFrames ? VolumeMissing::mixedFrames : VolumeMissing::noShare;
      else {
        own = left * head.envelope.mm3 / shapes;
        v.source = fromMass ? VolumeSource::shareOfMass : VolumeSource::shareOfShape;
        if (fromMass) v.massGrams = own / mm3PerGram;
      }
    } else if (head.envelope.estimated) {
      // the muscle has no volume (its frames disagree, say): the head's own estimate
      v.source = VolumeSource::alphaShape;
      own = head.envelope.mm3;
    } else {
      v.missing = estimateMissing(head.fibres, head.mixedFrames);
    }
    finish(v, m, own);
    volumes.push_back(v);
  }
  return volumes;
}
