/*
 * Measures fibre architecture. analyseMuscle carries every stored fibre through its layer's frame
 * into one space, then smooths and measures it. It places the fibre in a third along an optional
 * line of action and fits attachment surfaces at each head's proximal and distal ends to get
 * pennation angles. Layers or heads marked as surfaces supply surface points instead of fibres and
 * hull points. pcsaOf, spreadOf and regionsOf then summarise the fibres as a cross-sectional area
 * and as spreads over the muscle, each head, each layer and each third.
 */
#include "model/muscle_architecture.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
// Mass in grams over a density in g/cm³ gives cm³; times 1000 gives mm³.
constexpr double kMm3PerCm3 = 1000;

// One-based for the operator: head 0, layer 2 reads "head 1 layer 3"; a negative layer names the
// whole head.
std::string surfaceName(const SurfaceLayer& s) {
  std::string name = "head " + std::to_string(s.head + 1);
  if (s.layer >= 0) name += " layer " + std::to_string(s.layer + 1);
  return name;
}

// The signed distance, in mm, of p's projection from the axis's from end: p at from gives 0, and p
// at to gives the axis length.
double along(const LineOfAction& axis, Point3 p) {
  const Point3 d = axis.to - axis.from;
  return dot(p - axis.from, d) / length(d);
}
}  // namespace

// frames[h][l] must exist for every head and layer in heads, surface ones included, since both
// fibres and surface points are carried through it.
MuscleArchitecture analyseMuscle(const std::vector<Head>& heads,
                                 const std::vector<std::vector<ReferencePoints>>& frames,
                                 const ArchitectureOptions& options) {
  MuscleArchitecture m;
  m.heads.resize(heads.size());
  for (unsigned h = 0; h < heads.size(); ++h)
    m.heads[h].layerIsSurface.assign(heads[h].size(), false);
  // A surface naming a head past the muscle, or a layer past its head, is ignored; a negative
  // layer marks the whole head.
  for (const SurfaceLayer& s : options.surfaces) {
    if (s.head >= heads.size()) continue;
    if (s.layer < 0)
      m.heads[s.head].isSurface = true;
    else if (std::size_t(s.layer) < heads[s.head].size())
      m.heads[s.head].layerIsSurface[std::size_t(s.layer)] = true;
  }
  // Returns a transformed copy; the stored fibre is untouched.
  const auto inSpace = [&](unsigned h, unsigned l, const Fibre& stored) {
    Fibre f;
    f.reserve(stored.size());
    for (const Point3& p : stored) f.push_back(pointInSpace(options.space, frames[h][l], p));
    return f;
  };
  const auto isSurface = [&](unsigned h, unsigned l) {
    return m.heads[h].isSurface || m.heads[h].layerIsSurface[l];
  };

  // every fibre, smoothed; every point for the hulls
  std::vector<Point3> all;
  std::vector<std::vector<Point3>> headPoints(heads.size());
  // Without an axis, or with no points, low and high stay at plus and minus HUGE_VAL, so high >
  // low fails and no third is assigned.
  double low = HUGE_VAL, high = -HUGE_VAL;  // the muscle's extent along the axis
  for (unsigned h = 0; h < heads.size(); ++h)
    for (unsigned l = 0; l < heads[h].size(); ++l) {
      if (isSurface(h, l)) continue;
      for (unsigned f = 0; f < heads[h][l].size(); ++f) {
        const Fibre fibre = inSpace(h, l, heads[h][l][f]);
        for (const Point3& p : fibre) {
          // Points are gathered before the fibre is measured, so a fibre too short to measure
          // still widens the hulls and the extent.
          headPoints[h].push_back(p);
          if (options.hasAxis) {
            low = std::min(low, along(options.axis, p));
            high = std::max(high, along(options.axis, p));
          }
        }
        FibreArchitecture a;
        a.head = h;
        a.layer = l;
        a.fibre = f;
        a.polyline = measureFibre(fibre, options.hasAxis ? &options.axis : nullptr);
        // An unmeasured fibre is dropped from m.fibres entirely, so it gets no third, no
        // attachment end and no angle.
        if (!a.polyline.measured) continue;
        a.smooth = smoothFibre(fibre);
        // The smoothed curve's length and curvature are preferred; the polyline's stand in when
        // smoothing failed.
        a.length = a.smooth.smoothed ? a.smooth.length : a.polyline.length;
        a.curvature = a.smooth.smoothed ? a.smooth.curvature : a.polyline.curvature;
        if (!a.smooth.smoothed) {
          // the chord stands for both ends' directions
          const Point3 chord = fibre.back() - fibre.front();
          a.smooth.start = fibre.front();
          a.smooth.end = fibre.back();
          a.smooth.startDirection = a.smooth.endDirection = chord * (1 / length(chord));
          // A fibre whose ends coincide gets no directions, so it adds no attachment end and no
          // angle below.
          a.smooth.hasDirections = length(chord) > 0;
        }
        // The end lying earlier along the axis is proximal; on a tie the start counts as proximal.
        if (options.hasAxis)
          a.startIsProximal =
              along(options.axis, a.smooth.start) <= along(options.axis, a.smooth.end);
        m.fibres.push_back(a);
      }
    }
  for (const auto& points : headPoints) all.insert(all.end(), points.begin(), points.end());
  m.hull = convexHullVolume(all);

  for (FibreArchitecture& a : m.fibres)
    if (options.hasAxis && high > low) {
      // share places the fibre's middle in the muscle's extent, 0 at low and 1 at high. It uses
      // the smoothed midpoint, or the mean of the two ends for an unsmoothed fibre. E.g. low 10,
      // high 40 and mid 32 give share 0.73 and floor(2.2) = 2, the last third; share 1 would floor
      // to 3 and is clamped to 2.
      const double mid = along(options.axis, smoothPoint(a.smooth, 0.5));
      const double share = a.smooth.smoothed ? (mid - low) / (high - low)
                                             : (along(options.axis, a.smooth.start) +
                                                along(options.axis, a.smooth.end) - 2 * low) /
                                                   (2 * (high - low));
      a.third = std::min(2, std::max(0, int(std::floor(share * 3))));
    }

  // the attachment surfaces of each head and the angles at them
  for (unsigned h = 0; h < heads.size(); ++h) {
    HeadArchitecture& head = m.heads[h];
    // A head marked as a surface gets no hull, no fitted surfaces and no angles.
    if (head.isSurface) continue;
    head.hull = convexHullVolume(headPoints[h]);
    std::vector<Point3> proximalEnds, distalEnds;
    for (const FibreArchitecture& a : m.fibres) {
      if (a.head != h || !a.smooth.hasDirections) continue;
      // By default a head's surfaces are fitted to its own fibres' ends.
      proximalEnds.push_back(a.startIsProximal ? a.smooth.start : a.smooth.end);
      distalEnds.push_back(a.startIsProximal ? a.smooth.end : a.smooth.start);
    }
    head.proximalFrom = head.distalFrom = "fibre ends";
    for (const SurfaceLayer& s : options.surfaces) {
      if (s.head >= heads.size()) continue;
      // a layer serves its own head, a whole head every other head
      const bool serves =
          s.layer >= 0 ? s.head == h && std::size_t(s.layer) < heads[h].size() : s.head != h;
      if (!serves) continue;
      std::vector<Point3>& target = s.end == FibreEnd::proximal ? proximalEnds : distalEnds;
      std::string& from = s.end == FibreEnd::proximal ? head.proximalFrom : head.distalFrom;
      // The first surface for an end replaces the fibre ends outright; later ones add their points
      // and names, so from reads e.g. "head 2, head 1 layer 3".
      if (from == "fibre ends") {
        target.clear();
        from.clear();
      }
      from += (from.empty() ? "" : ", ") + surfaceName(s);
      for (unsigned l = 0; l < heads[s.head].size(); ++l) {
        if (s.layer >= 0 && l != unsigned(s.layer)) continue;
        for (const Fibre& stroke : heads[s.head][l])
          for (const Point3& p : stroke)
            target.push_back(pointInSpace(options.space, frames[s.head][l], p));
      }
    }
    // Whatever points were gathered are fitted, an empty set included; an unfitted surface leaves
    // that end's hasPa flag unset.
    head.proximal = fitAttachmentSurface(proximalEnds);
    head.distal = fitAttachmentSurface(distalEnds);
    for (FibreArchitecture& a : m.fibres) {
      if (a.head != h || !a.smooth.hasDirections) continue;
      const Point3 pEnd = a.startIsProximal ? a.smooth.start : a.smooth.end;
      const Point3 dEnd = a.startIsProximal ? a.smooth.end : a.smooth.start;
      const Point3 pDir = a.startIsProximal ? a.smooth.startDirection : a.smooth.endDirection;
      const Point3 dDir = a.startIsProximal ? a.smooth.endDirection : a.smooth.startDirection;
      if (head.proximal.fitted) {
        a.paProximal = angleToSurface(head.proximal, pEnd, pDir);
        a.hasPaProximal = true;
      }
      if (head.distal.fitted) {
        a.paDistal = angleToSurface(head.distal, dEnd, dDir);
        a.hasPaDistal = true;
      }
    }
  }
  return m;
}

// Both angles give their mean (20 and 30 give 25), and one angle gives itself; with none, false is
// returned and degrees is left as it was.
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

Pcsa pcsaOf(const std::vector<const FibreArchitecture*>& fibres, double massGrams, double density,
            const HullVolume& hull) {
  Pcsa p;
  // A positive mass and density take precedence over the hull; e.g. 10 g at 1.06 gives 9434 mm³.
  if (massGrams > 0 && density > 0) {
    p.fromMass = true;
    p.volume = massGrams / density * kMm3PerCm3;
  } else if (hull.estimated) {
    p.volume = hull.mm3;
  }
  double lengths = 0, angles = 0;
  std::size_t n = 0, withAngle = 0;
  // Every fibre counts towards the mean length, but only fibres with an angle count towards the
  // mean pennation.
  for (const FibreArchitecture* f : fibres) {
    lengths += f->length;
    ++n;
    double a = 0;
    if (fibrePennation(*f, a)) {
      angles += a;
      ++withAngle;
    }
  }
  // !(x > 0) also catches NaN; each early return happens before valid is set.
  if (n == 0 || !(p.volume > 0)) return p;
  p.meanLength = lengths / double(n);
  if (!(p.meanLength > 0)) return p;
  // E.g. 9434 mm³ over a 40 mm mean length gives 235.9 mm²; with a mean angle of 20° the cosine
  // scales it to 221.6 mm².
  p.area = p.volume / p.meanLength;
  p.hasPennation = withAngle > 0;
  if (p.hasPennation) {
    p.meanPennation = angles / double(withAngle);
    p.areaCosine = p.volume * std::cos(p.meanPennation * kPi / 180) / p.meanLength;
  }
  p.valid = true;
  return p;
}

// Sorts its own copy of the values. An even count takes the mean of the middle two, so {1, 3, 4,
// 8} gives 3.5. sd divides by n − 1 and is not computed for a single value.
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
// Pennation to the axis comes from the polyline measure, and only for fibres where it was found;
// tooFew flags a region with fewer than kFewFibres fibres.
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

// Regions come in a fixed order: the whole muscle, then each non-surface head followed by its
// non-surface layers, then the three thirds when withAxis is set.
std::vector<Region> regionsOf(const MuscleArchitecture& m, bool withAxis) {
  std::vector<Region> regions;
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
  // The thirds need analyseMuscle to have had an axis with a nonzero extent; otherwise it never
  // set any fibre's third.
  if (withAxis)
    for (int t = 0; t < 3; ++t) {
      Region r = collect([t](const FibreArchitecture& f) { return f.third == t; });
      r.kind = RegionKind::third;
      r.third = t;
      regions.push_back(r);
    }
  return regions;
}
