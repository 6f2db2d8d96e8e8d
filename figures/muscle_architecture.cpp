/*
 * measures a muscle's fibres head by head and layer by layer. analyseMuscle marks the heads and
 * layers given as surface strokes, flags frames that disagree, carries each fibre into the chosen
 * space and smooths it, then takes hull and alpha-shape volumes, the thirds along the axis, each
 * head's end surfaces and the fibres' angles to them. headSurfaces must run before endAngles,
 * since the angles are taken to the surfaces it fits. pcsaOf, spreadOf and regionsOf then
 * summarise the fibres for the whole muscle, each head, each layer and each third.
 */
#include "figures/muscle_architecture.h"

#include <algorithm>
#include <cmath>

#include "model/units.h"

namespace {
// head and layer count from zero but print from one: head 0 layer 2 reads "head 1 layer 3"; a
// whole-head surface, whose layer is below zero, names only the head.
std::string surfaceName(const SurfaceLayer& s) {
  std::string name = "head " + std::to_string(s.head + 1);
  if (s.layer >= 0) name += " layer " + std::to_string(s.layer + 1);
  return name;
}

// signed distance of p's projection from the axis's from end, in the points' units: negative
// before from, beyond the axis's length past to.
double along(const LineOfAction& axis, Point3 p) {
  const Point3 d = axis.to - axis.from;
  return dot(p - axis.from, d) / length(d);
}
}  // namespace

namespace {
// the (head, layer) pairs one check covers; any compares each pair once with every later pair, so
// a single layer never reports a relation.
struct Layers {
  std::vector<std::pair<unsigned, unsigned>> at;  // head, layer
  bool any(PointSpace space, const std::vector<Head>& heads, FrameRelation relation) const {
    for (std::size_t i = 0; i < at.size(); ++i)
      for (std::size_t j = i + 1; j < at.size(); ++j) {
        const auto& a = heads[at[i].first].layers[at[i].second].frame;
        const auto& b = heads[at[j].first].layers[at[j].second].frame;
        // FrameRelation::other asks whether the two frames disagree in the space; any other
        // relation asks whether frameRelation finds exactly that one.
        if (relation == FrameRelation::other ? !framesAgree(space, a, b)
                                             : frameRelation(a, b) == relation)
          return true;
      }
    return false;
  }
};

// a surface head or layer serves its own head (a layer) or every other head (a whole head)
bool serves(const SurfaceLayer& s, unsigned h, const std::vector<Head>& heads) {
  // a head index out of range serves no head; a layer surface also needs its layer index to exist
  // in its own head.
  if (s.head >= heads.size()) return false;
  return s.layer >= 0 ? s.head == h && std::size_t(s.layer) < heads[h].layers.size() : s.head != h;
}

// which heads, and whether the muscle, mix layers whose frames disagree in the space
void markMixedFrames(MuscleArchitecture& m, const std::vector<Head>& heads,
                     const ArchitectureOptions& options) {
  // muscle gathers every layer of every head, surface heads and layers included; each head's own
  // check adds the surface layers serving it, since its end surfaces are fitted to their strokes.
  Layers muscle;
  for (unsigned h = 0; h < heads.size(); ++h) {
    Layers head;
    for (unsigned l = 0; l < heads[h].layers.size(); ++l) head.at.emplace_back(h, l);
    for (const SurfaceLayer& s : options.surfaces)
      if (serves(s, h, heads))
        for (unsigned l = 0; l < heads[s.head].layers.size(); ++l)
          if (s.layer < 0 || l == unsigned(s.layer)) head.at.emplace_back(s.head, l);
    // a head that is itself a surface is never flagged, and moved frames are only looked for in
    // arm space.
    const bool fibres = !m.heads[h].isSurface, arm = options.space == PointSpace::arm;
    m.heads[h].mixedFrames = fibres && head.any(options.space, heads, FrameRelation::other);
    m.heads[h].movedFrames =
        fibres && arm &&
        head.any(arm ? PointSpace::arm : PointSpace::stored, heads, FrameRelation::moved);
    for (unsigned l = 0; l < heads[h].layers.size(); ++l) muscle.at.emplace_back(h, l);
  }
  m.mixedFrames = muscle.any(options.space, heads, FrameRelation::other);
  m.movedFrames =
      options.space == PointSpace::arm && muscle.any(options.space, heads, FrameRelation::moved);
}

// the polyline's figures decide whether the fibre counts at all: an unmeasured fibre returns with
// nothing else filled; the smoothed length and curvature replace the polyline's only when
// smoothing succeeded.
FibreArchitecture fibreFigures(unsigned h, unsigned l, unsigned f, const Fibre& fibre,
                               const ArchitectureOptions& options) {
  FibreArchitecture a;
  a.head = h;
  a.layer = l;
  a.fibre = f;
  a.polyline = measureFibre(fibre, options.hasAxis ? &options.axis : nullptr);
  if (!a.polyline.measured) return a;
  a.smooth = smoothFibre(fibre);
  a.length = a.smooth.smoothed ? a.smooth.length : a.polyline.length;
  a.curvature = a.smooth.smoothed ? a.smooth.curvature : a.polyline.curvature;
  if (!a.smooth.smoothed) {
    // the chord stands for both ends' directions
    const Point3 chord = fibre.back() - fibre.front();
    a.smooth.start = fibre.front();
    a.smooth.end = fibre.back();
    a.smooth.startDirection = a.smooth.endDirection = chord * (1 / length(chord));
    // when the two ends coincide hasDirections stays false, so headSurfaces and endAngles leave
    // the fibre out.
    a.smooth.hasDirections = length(chord) > 0;
  }
  // the start counts as proximal when it lies no further along the axis than the end, so a fibre
  // lying across the axis keeps its start proximal; without an axis startIsProximal keeps its
  // default.
  if (options.hasAxis)
    a.startIsProximal = along(options.axis, a.smooth.start) <= along(options.axis, a.smooth.end);
  return a;
}

// sorts a copy; callers pass only non-empty lists. e.g. 1, 5, 3 gives 3 and 1, 3, 5, 7 gives 4.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t mid = v.size() / 2;
  return v.size() % 2 ? v[mid] : 0.5 * (v[mid - 1] + v[mid]);
}

// each fibre end's angle to its head's surface; an end met steeper than a plate's angle is
// parallel-fibred: its angle is the chord's to the line of action instead, or none
void endAngles(MuscleArchitecture& m, unsigned h) {
  HeadArchitecture& head = m.heads[h];
  // steep[0] collects the proximal angles and steep[1] the distal ones, for each end's median.
  std::vector<double> steep[2];
  for (FibreArchitecture& a : m.fibres) {
    if (a.head != h || !a.smooth.hasDirections) continue;
    const Point3 pEnd = a.startIsProximal ? a.smooth.start : a.smooth.end;
    const Point3 dEnd = a.startIsProximal ? a.smooth.end : a.smooth.start;
    const Point3 pDir = a.startIsProximal ? a.smooth.startDirection : a.smooth.endDirection;
    const Point3 dDir = a.startIsProximal ? a.smooth.endDirection : a.smooth.startDirection;
    // the flags follow whether the surface was fitted, so an unfitted surface leaves every fibre
    // without an angle at that end.
    if ((a.hasPaProximal = head.proximal.fitted))
      steep[0].push_back(a.paProximal = angleToSurface(head.proximal, pEnd, pDir));
    if ((a.hasPaDistal = head.distal.fitted))
      steep[1].push_back(a.paDistal = angleToSurface(head.distal, dEnd, dDir));
  }
  for (int end = 0; end < 2; ++end) {
    if (steep[end].empty()) continue;
    (end ? head.distalSteepness : head.proximalSteepness) = median(steep[end]);
    // the median decides for the whole end: with angles 20, 80 and 85 it is 80, so one shallow
    // fibre does not stop the end counting as a plate.
    const bool plate = median(steep[end]) > kPlateAngle;
    (end ? head.distalParallel : head.proximalParallel) = plate;
    if (!plate) continue;
    // the fibre's chord against the line of action, as papers give a parallel muscle's
    for (FibreArchitecture& a : m.fibres) {
      if (a.head != h || !a.smooth.hasDirections) continue;
      (end ? a.hasPaDistal : a.hasPaProximal) = a.polyline.hasPennation;
      (end ? a.paDistal : a.paProximal) = a.polyline.hasPennation ? a.polyline.pennation : 0;
    }
  }
}

// the head's end surfaces: through its fibre ends, or the strokes --surface names
void headSurfaces(MuscleArchitecture& m, unsigned h, const std::vector<Head>& heads,
                  const ArchitectureOptions& options) {
  // fibres without directions are left out here as they are in endAngles, so the surface and the
  // angles rest on the same fibres.
  HeadArchitecture& head = m.heads[h];
  std::vector<Point3> proximalEnds, distalEnds;
  for (const FibreArchitecture& a : m.fibres) {
    if (a.head != h || !a.smooth.hasDirections) continue;
    proximalEnds.push_back(a.startIsProximal ? a.smooth.start : a.smooth.end);
    distalEnds.push_back(a.startIsProximal ? a.smooth.end : a.smooth.start);
  }
  // the label starts as fibre ends; the first surface serving an end clears both the gathered ends
  // and the label, later ones append, e.g. "head 2, head 3 layer 1".
  head.proximalFrom = head.distalFrom = "fibre ends";
  for (const SurfaceLayer& s : options.surfaces) {
    if (!serves(s, h, heads)) continue;
    std::vector<Point3>& target = s.end == FibreEnd::proximal ? proximalEnds : distalEnds;
    std::string& from = s.end == FibreEnd::proximal ? head.proximalFrom : head.distalFrom;
    if (from == "fibre ends") {
      target.clear();
      from.clear();
    }
    from += (from.empty() ? "" : ", ") + surfaceName(s);
    // a whole-head surface gives every layer of its head, a layer surface only its own; each
    // stroke point is carried into the same space as the fibres.
    for (unsigned l = 0; l < heads[s.head].layers.size(); ++l) {
      if (s.layer >= 0 && l != unsigned(s.layer)) continue;
      const Layer& layer = heads[s.head].layers[l];
      for (const Fibre& stroke : layer.fibres)
        for (const Point3& p : stroke)
          target.push_back(pointInSpace(options.space, layer.frame, p));
    }
  }
  // fewer than three points, or points on one line, leave the surface unfitted, which endAngles
  // reads as no angle at that end.
  head.proximal = fitAttachmentSurface(proximalEnds);
  head.distal = fitAttachmentSurface(distalEnds);
}

std::vector<Point3> pointsOf(const std::vector<Fibre>& fibres) {
  std::vector<Point3> points;
  for (const Fibre& f : fibres) points.insert(points.end(), f.begin(), f.end());
  return points;
}

void assignThirds(MuscleArchitecture& m, const std::vector<std::vector<Fibre>>& headFibres,
                  const LineOfAction& axis) {
  // the extent spans every point of every head, so a third is a third of the whole muscle, not of
  // the fibre's own head.
  double low = HUGE_VAL, high = -HUGE_VAL;  // the muscle's extent along the axis
  for (const auto& fibres : headFibres)
    for (const Fibre& f : fibres)
      for (const Point3& p : f) {
        low = std::min(low, along(axis, p));
        high = std::max(high, along(axis, p));
      }
  // no points, or all at one place along the axis, leave every fibre's third as it was.
  if (!(high > low)) return;
  for (FibreArchitecture& a : m.fibres) {
    const double mid = along(axis, smoothPoint(a.smooth, 0.5));
    // a smoothed fibre is placed by its curve's midpoint, an unsmoothed one by the mean of its two
    // ends; e.g. low 0, high 90 and a midpoint at 50 give share 0.56, floor(1.67) = 1, the middle
    // third.
    const double share = a.smooth.smoothed
                             ? (mid - low) / (high - low)
                             : (along(axis, a.smooth.start) + along(axis, a.smooth.end) - 2 * low) /
                                   (2 * (high - low));
    // the clamp puts the highest point (share 1, floor 3) in the last third and keeps any share
    // outside 0..1 in range.
    a.third = std::min(2, std::max(0, int(std::floor(share * 3))));
  }
}
}  // namespace

MuscleArchitecture analyseMuscle(const Muscle& muscle, const ArchitectureOptions& options) {
  const std::vector<Head>& heads = muscle.heads;
  MuscleArchitecture m;
  m.space = options.space;
  m.heads.resize(heads.size());
  for (unsigned h = 0; h < heads.size(); ++h)
    m.heads[h].layerIsSurface.assign(heads[h].layers.size(), false);
  // surface entries for heads out of range are ignored; a whole-head entry marks the head, a layer
  // entry only that layer.
  for (const SurfaceLayer& s : options.surfaces) {
    if (s.head >= heads.size()) continue;
    if (s.layer < 0)
      m.heads[s.head].isSurface = true;
    else if (std::size_t(s.layer) < heads[s.head].layers.size())
      m.heads[s.head].layerIsSurface[std::size_t(s.layer)] = true;
  }
  // the frame flags come first, because the volumes, thirds and surfaces below are skipped where
  // frames disagree.
  markMixedFrames(m, heads, options);

  // every fibre, smoothed; every fibre's points in the space for the volumes
  std::vector<std::vector<Fibre>> headFibres(heads.size());
  for (unsigned h = 0; h < heads.size(); ++h)
    for (unsigned l = 0; l < heads[h].layers.size(); ++l) {
      // surface heads and layers yield no fibres; their strokes are read only by markMixedFrames
      // and headSurfaces.
      if (m.heads[h].isSurface || m.heads[h].layerIsSurface[l]) continue;
      const Layer& layer = heads[h].layers[l];
      for (unsigned f = 0; f < layer.fibres.size(); ++f) {
        Fibre fibre;
        fibre.reserve(layer.fibres[f].size());
        for (const Point3& p : layer.fibres[f])
          fibre.push_back(pointInSpace(options.space, layer.frame, p));
        FibreArchitecture a = fibreFigures(h, l, f, fibre, options);
        // every non-empty fibre's points go into the volumes, even one too short to measure; only
        // measured fibres are counted and kept.
        if (!fibre.empty()) headFibres[h].push_back(std::move(fibre));
        if (!a.polyline.measured) continue;
        ++m.heads[h].fibres;
        m.fibres.push_back(a);
      }
    }
  // points in disagreeing frames cannot share one hull, so mixed frames leave the muscle's volumes
  // and thirds unset.
  if (!m.mixedFrames) {
    std::vector<Fibre> all;
    for (const auto& fibres : headFibres) all.insert(all.end(), fibres.begin(), fibres.end());
    m.hull = convexHullVolume(pointsOf(all));
    // the alpha shape needs kVolumeFibres measured fibres, but is built from every fibre's points.
    if (m.fibres.size() >= kVolumeFibres) m.envelope = alphaShapeVolume(all);
    if (options.hasAxis) assignThirds(m, headFibres, options.axis);
  }
  for (unsigned h = 0; h < heads.size(); ++h) {
    HeadArchitecture& head = m.heads[h];
    if (head.isSurface || head.mixedFrames) continue;
    head.hull = convexHullVolume(pointsOf(headFibres[h]));
    // a muscle of one head is its head: its envelope is not built twice
    const bool alone = m.heads.size() == 1 && !m.mixedFrames;
    if (head.fibres >= kVolumeFibres)
      head.envelope = alone ? m.envelope : alphaShapeVolume(headFibres[h]);
    headSurfaces(m, h, heads, options);
    endAngles(m, h);
  }
  return m;
}

// both angles give their mean, e.g. 12 and 18 give 15; otherwise the one there is; false leaves
// degrees untouched.
bool fibrePennation(const FibreArchitecture& f, double& degrees) {
  if (f.hasPaProximal && f.hasPaDistal) {
    degrees = 0.5 * (f.paProximal + f.paDistal);
    return true;
  }
  if (f.hasPaProximal || f.hasPaDistal) {
    degrees = f.hasPaProximal ? f.paProximal : f.paDistal;
    return true;
  }
  return false;
}

// the area is volume over mean fibre length, e.g. 30000 over 60 gives 500; with a mean pennation
// of 20 degrees the cosine area is 500 × cos 20° ≈ 470. lengths average over every fibre, angles
// only over those that have one.
Pcsa pcsaOf(const std::vector<const FibreArchitecture*>& fibres, double volume) {
  Pcsa p;
  p.volume = volume;
  double lengths = 0, angles = 0;
  std::size_t n = 0, withAngle = 0;
  for (const FibreArchitecture* f : fibres) {
    lengths += f->length;
    ++n;
    double a = 0;
    if (fibrePennation(*f, a)) {
      angles += a;
      ++withAngle;
    }
  }
  // no fibres, or a volume not above zero, return invalid with only the volume set.
  if (n == 0 || !(p.volume > 0)) return p;
  p.meanLength = lengths / double(n);
  if (!(p.meanLength > 0)) return p;
  p.area = p.volume / p.meanLength;
  p.hasPennation = withAngle > 0;
  if (p.hasPennation) {
    p.meanPennation = angles / double(withAngle);
    p.areaCosine = p.volume * std::cos(p.meanPennation * kPi / 180) / p.meanLength;
  }
  p.valid = true;
  return p;
}

// the sd is the sample one, over n − 1; a single value leaves it 0. e.g. 2, 4, 9: median 4, mean
// 5, sd √((9 + 1 + 16) / 2) = √13 ≈ 3.6.
Spread spreadOf(std::vector<double> values) {
  Spread s;
  s.n = values.size();
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  s.median = values.size() % 2 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
  s.low = values.front();
  s.high = values.back();
  double sum = 0;
  for (double v : values) sum += v;
  s.mean = sum / double(values.size());
  if (values.size() > 1) {
    double squares = 0;
    for (double v : values) squares += (v - s.mean) * (v - s.mean);
    s.sd = std::sqrt(squares / double(values.size() - 1));
  }
  return s;
}

namespace {
// angles enter only where a fibre has them, so each angle Spread's n can be below the region's
// fibre count; tooFew judges the fibre count.
Region regionFrom(const std::vector<const FibreArchitecture*>& fibres) {
  Region r;
  r.fibres = fibres.size();
  std::vector<double> len, pp, pd, pa, cu;
  for (const FibreArchitecture* f : fibres) {
    len.push_back(f->length);
    cu.push_back(f->curvature);
    if (f->hasPaProximal) pp.push_back(f->paProximal);
    if (f->hasPaDistal) pd.push_back(f->paDistal);
    if (f->polyline.hasPennation) pa.push_back(f->polyline.pennation);
  }
  r.length = spreadOf(len);
  r.paProximal = spreadOf(pp);
  r.paDistal = spreadOf(pd);
  r.paAxis = spreadOf(pa);
  r.curvature = spreadOf(cu);
  r.tooFew = r.fibres < kFewFibres;
  return r;
}
}  // namespace

// regions come in order: the whole muscle, then each fibre head followed by its fibre layers, then
// the three thirds when withAxis; the whole muscle's region keeps Region's default kind.
std::vector<Region> regionsOf(const MuscleArchitecture& m, bool withAxis) {
  std::vector<Region> regions;
  // the pointers into m.fibres live only within one call; the Region returned holds copied
  // figures.
  const auto collect = [&](auto keep) {
    std::vector<const FibreArchitecture*> chosen;
    for (const FibreArchitecture& f : m.fibres)
      if (keep(f)) chosen.push_back(&f);
    return regionFrom(chosen);
  };
  regions.push_back(collect([](const FibreArchitecture&) { return true; }));
  for (unsigned h = 0; h < m.heads.size(); ++h) {
    if (m.heads[h].isSurface) continue;
    Region r = collect([h](const FibreArchitecture& f) { return f.head == h; });
    r.kind = RegionKind::head;
    r.head = int(h);
    regions.push_back(r);
    for (unsigned l = 0; l < m.heads[h].layerIsSurface.size(); ++l) {
      if (m.heads[h].layerIsSurface[l]) continue;
      Region layer =
          collect([h, l](const FibreArchitecture& f) { return f.head == h && f.layer == l; });
      layer.kind = RegionKind::layer;
      layer.head = int(h);
      layer.layer = int(l);
      regions.push_back(layer);
    }
  }
  if (withAxis)
    for (int t = 0; t < 3; ++t) {
      // thirds are set only where assignThirds ran, which needs an axis and frames that agree;
      // otherwise each fibre keeps the third it was made with.
      Region r = collect([t](const FibreArchitecture& f) { return f.third == t; });
      r.kind = RegionKind::third;
      r.third = t;
      regions.push_back(r);
    }
  return regions;
}
