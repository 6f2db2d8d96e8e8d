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

// the masses given and what a gram of the muscle takes up
struct Weighing {
  const std::vector<double>& headMassGrams;
  double mm3PerGram = 0;
  double headMass(unsigned h) const { return h < headMassGrams.size() ? headMassGrams[h] : 0.0; }
};

// what the muscle's volume came to, and what its heads' masses and estimates add up to
struct MuscleShare {
  double volume = 0;
  double weighed = 0;  // g, the heads weighed
  double shapes = 0;   // mm3, the alpha shapes of the heads not weighed
};

PartVolume muscleVolume(const MuscleArchitecture& m, double muscleMassGrams, const Weighing& w,
                        MuscleShare& share) {
  PartVolume muscle;
  muscle.fibres = m.fibres.size();
  muscle.hull = m.hull;
  muscle.envelope = m.envelope;
  // a muscle weighed head by head: every head of fibres must have its mass, or the sum
  // would be a part taken for the whole
  bool everyHead = true;
  for (unsigned h = 0; h < m.heads.size(); ++h) {
    if (m.heads[h].isSurface) continue;
    everyHead = everyHead && w.headMass(h) > 0;
    share.weighed += w.headMass(h);
    if (!(w.headMass(h) > 0) && m.heads[h].envelope.estimated)
      share.shapes += m.heads[h].envelope.mm3;
  }
  if (muscleMassGrams > 0 || (everyHead && share.weighed > 0)) {
    muscle.source = muscleMassGrams > 0 ? VolumeSource::mass : VolumeSource::headMasses;
    muscle.massGrams = muscleMassGrams > 0 ? muscleMassGrams : share.weighed;
    share.volume = muscle.massGrams * w.mm3PerGram;
  } else if (m.envelope.estimated) {
    muscle.source = VolumeSource::alphaShape;
    share.volume = m.envelope.mm3;
  } else {
    muscle.missing = estimateMissing(m.fibres.size(), m.mixedFrames);
  }
  finish(muscle, m, share.volume);
  return muscle;
}

// a head's volume: its own mass, else its share of what the muscle's volume leaves to the
// heads without a mass of their own, else its own estimate
PartVolume headVolume(const MuscleArchitecture& m, unsigned h, const Weighing& w,
                      VolumeSource muscleSource, const MuscleShare& share) {
  const bool fromMass = muscleSource == VolumeSource::mass;
  const bool shared = fromMass || muscleSource == VolumeSource::alphaShape;
  const double left = shared ? share.volume - share.weighed * w.mm3PerGram : 0;
  const HeadArchitecture& head = m.heads[h];
  PartVolume v;
  v.head = int(h);
  v.fibres = head.fibres;
  v.hull = head.hull;
  v.envelope = head.envelope;
  double own = 0;
  if (w.headMass(h) > 0) {
    v.source = VolumeSource::mass;
    v.massGrams = w.headMass(h);
    own = v.massGrams * w.mm3PerGram;
  } else if (shared) {
    if (!(left > 0))
      v.missing = VolumeMissing::massesSpent;
    else if (!head.envelope.estimated || !(share.shapes > 0))
      v.missing = head.mixedFrames ? VolumeMissing::mixedFrames : VolumeMissing::noShare;
    else {
      own = left * head.envelope.mm3 / share.shapes;
      v.source = fromMass ? VolumeSource::shareOfMass : VolumeSource::shareOfShape;
      if (fromMass) v.massGrams = own / w.mm3PerGram;
    }
  } else if (head.envelope.estimated) {
    // the muscle has no volume (its frames disagree, say): the head's own estimate
    v.source = VolumeSource::alphaShape;
    own = head.envelope.mm3;
  } else {
    v.missing = estimateMissing(head.fibres, head.mixedFrames);
  }
  finish(v, m, own);
  return v;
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
  const Weighing w{headMassGrams, density > 0 ? kMm3PerCm3 / density : 0};
  MuscleShare share;
  std::vector<PartVolume> volumes{muscleVolume(m, muscleMassGrams, w, share)};
  const VolumeSource source = volumes.front().source;
  for (unsigned h = 0; h < m.heads.size(); ++h)
    if (!m.heads[h].isSurface) volumes.push_back(headVolume(m, h, w, source, share));
  return volumes;
}
