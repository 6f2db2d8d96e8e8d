// the architecture figures on phantoms of known answers digitised with 0.1 mm noise:
// bundle length within 1 %, pennation within 1 degree on average and 3 for every fibre;
// the smoothed length of a noisy arc; PCSA to its formula; the hull of a filled box.
#include "figures/muscle_architecture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/support/phantom_muscles.h"

namespace {
const ReferencePoints kFrame{Point3{10, 0, 0}, Point3{0, 0, 0}, Point3{0, 0, 10}};

struct Phantom {
  Muscle muscle;
  std::vector<PhantomHead> truth;
};

Phantom digitised(const std::vector<PhantomHead>& truth, unsigned seed, double noise = 0.1) {
  std::mt19937 random(seed);
  Phantom p;
  p.truth = truth;
  for (const PhantomHead& h : truth) {
    Head head;
    head.layers.push_back({kFrame, digitiseHead(h, random, noise)});
    p.muscle.heads.push_back(std::move(head));
  }
  return p;
}

// every fibre against its truth
void expectTruth(const Phantom& p, const MuscleArchitecture& m) {
  std::size_t n = 0;
  double lengthError = 0, paError = 0;
  for (const FibreArchitecture& f : m.fibres) {
    const PhantomFibre& truth = p.truth[f.head].fibres[f.fibre];
    ASSERT_TRUE(f.hasPaProximal && f.hasPaDistal);
    lengthError += std::fabs(f.length - truth.length) / truth.length;
    for (double pa : {f.paProximal, f.paDistal}) {
      EXPECT_NEAR(pa, truth.pa, 3) << "head " << f.head << " fibre " << f.fibre;
      paError += std::fabs(pa - truth.pa);
    }
    ++n;
  }
  ASSERT_GT(n, 0u);
  EXPECT_LT(lengthError / double(n), 0.01);
  EXPECT_LT(paError / double(2 * n), 1.0);
}
}  // namespace

TEST(MuscleArchitecture, PhantomsGiveTheirLengthsAndAngles) {
  const struct {
    const char* name;
    std::vector<PhantomHead> heads;
  } phantoms[] = {
      {"unipennate 20 degrees", {unipennate(20, 15, 6, 5)}},
      {"unipennate 60 degrees", {unipennate(60, 25, 6, 5)}},
      {"bipennate", {unipennate(25, 18, 6, 5), unipennate(25, 18, 6, 5, true)}},
      {"cylinder", {cylinderAttachment(40, 25, 7, 6, 35)}},
  };
  for (const auto& phantom : phantoms) {
    SCOPED_TRACE(phantom.name);
    for (unsigned seed : {1u, 2u, 3u}) {
      const Phantom p = digitised(phantom.heads, seed);
      const MuscleArchitecture m = analyseMuscle(p.muscle, {});
      ASSERT_EQ(m.fibres.size(), p.muscle.heads.size() * p.muscle.heads[0].layers[0].fibres.size());
      expectTruth(p, m);
      for (const HeadArchitecture& h : m.heads) {
        EXPECT_TRUE(h.proximal.fitted && h.distal.fitted);
        EXPECT_LT(h.proximal.rms, 0.3);
        EXPECT_LT(h.distal.rms, 0.3);
      }
    }
  }
}

TEST(MuscleArchitecture, SmoothedLengthOfANoisyArcIsWithinOnePercent) {
  // a quarter circle of radius 80 mm, a point every 5 mm, 0.2 mm noise
  const double r = 80, truth = r * kPhantomPi / 2;
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0, 0.2);
  double polyline = 0;
  const int arcs = 20;
  for (int a = 0; a < arcs; ++a) {
    Fibre f;
    const int segments = int(std::round(truth / 5));
    for (int k = 0; k <= segments; ++k) {
      const double t = kPhantomPi / 2 * k / segments;
      f.push_back(
          {r * std::cos(t) + noise(random), r * std::sin(t) + noise(random), noise(random)});
    }
    const SmoothFibre s = smoothFibre(f);
    ASSERT_TRUE(s.smoothed);
    EXPECT_NEAR(s.length, truth, 0.01 * truth);
    // a quarter circle turns 90 degrees; noise makes the polyline turn far more
    const FibreMeasures m = measureFibre(f);
    EXPECT_NEAR(s.curvature * s.length, 90, 15);
    EXPECT_GT(m.curvature * m.length, 120);
    polyline += m.length;
  }
  EXPECT_GT(polyline / arcs, truth);
}

TEST(MuscleArchitecture, FewPointsFallBackToThePolyline) {
  const Fibre two{{0, 0, 0}, {3, 4, 0}}, repeated{{0, 0, 0}, {0, 0, 0}, {3, 4, 0}};
  for (const Fibre& f : {two, repeated}) EXPECT_FALSE(smoothFibre(f).smoothed);
  // a straight line of three points is its own smooth curve
  const SmoothFibre line = smoothFibre({{0, 0, 0}, {1, 2, 2}, {2, 4, 4}});
  ASSERT_TRUE(line.smoothed);
  EXPECT_NEAR(line.length, 6, 1e-9);
  EXPECT_NEAR(line.curvature, 0, 1e-9);
}

TEST(MuscleArchitecture, ProximalEndFollowsTheAxisElseTheCaptureOrder) {
  // the same fibre captured both ways; the axis runs along +x
  Muscle muscle;
  muscle.heads.resize(1);
  muscle.heads[0].layers.push_back(
      {kFrame, {{{0, 0, 0}, {5, 0, 1}, {10, 0, 2}}, {{10, 0, 2}, {5, 0, 1}, {0, 0, 0}}}});
  ArchitectureOptions options;
  MuscleArchitecture m = analyseMuscle(muscle, options);
  EXPECT_TRUE(m.fibres[0].startIsProximal && m.fibres[1].startIsProximal);
  options.hasAxis = true;
  options.axis = {{0, 0, 0}, {1, 0, 0}};
  m = analyseMuscle(muscle, options);
  EXPECT_TRUE(m.fibres[0].startIsProximal);
  EXPECT_FALSE(m.fibres[1].startIsProximal);
  options.axis = {{1, 0, 0}, {0, 0, 0}};
  m = analyseMuscle(muscle, options);
  EXPECT_FALSE(m.fibres[0].startIsProximal);
  EXPECT_TRUE(m.fibres[1].startIsProximal);
}

// strokes across the aponeurosis at z = 0 stand for the fibres' start ends
TEST(MuscleArchitecture, ANamedLayerIsTheSurfaceOfAnEnd) {
  Phantom p = digitised({unipennate(30, 15, 3, 3)}, 4);
  std::mt19937 random(5);
  Layer strokes{kFrame, {}};
  for (int i = 0; i < 4; ++i)
    strokes.fibres.push_back(digitise({{0, 4.0 * i, 0}, {1, 0, 0}, 40, 0}, random, 0.1));
  p.muscle.heads[0].layers.push_back(strokes);
  ArchitectureOptions options;
  options.surfaces.push_back({FibreEnd::proximal, 0, 1});
  const MuscleArchitecture m = analyseMuscle(p.muscle, options);
  ASSERT_EQ(m.fibres.size(), 9u);  // the strokes are no fibres
  EXPECT_EQ(m.heads[0].proximalFrom, "head 1 layer 2");
  EXPECT_EQ(m.heads[0].distalFrom, "fibre ends");
  EXPECT_GT(m.heads[0].proximal.points, 9u * 3);
  for (const FibreArchitecture& f : m.fibres) EXPECT_NEAR(f.paProximal, 30, 3);
  const std::vector<Region> regions = regionsOf(m, false);
  ASSERT_EQ(regions.size(), 3u);  // muscle, head, its one layer of fibres
  EXPECT_EQ(regions[2].layer, 0);
}

TEST(MuscleArchitecture, PcsaFollowsItsFormulas) {
  const Phantom p = digitised({unipennate(30, 15, 6, 5)}, 6);
  const MuscleArchitecture m = analyseMuscle(p.muscle, {});
  std::vector<const FibreArchitecture*> fibres;
  double lengths = 0, angles = 0;
  for (const FibreArchitecture& f : m.fibres) {
    fibres.push_back(&f);
    lengths += f.length;
    angles += 0.5 * (f.paProximal + f.paDistal);
  }
  const double meanLength = lengths / double(fibres.size());
  const double meanAngle = angles / double(fibres.size());
  const double volume = 12.5 / 1.056 * 1000;  // mm^3
  const Pcsa pcsa = pcsaOf(fibres, volume);
  ASSERT_TRUE(pcsa.valid);
  EXPECT_DOUBLE_EQ(pcsa.volume, volume);
  EXPECT_DOUBLE_EQ(pcsa.meanLength, meanLength);
  EXPECT_DOUBLE_EQ(pcsa.area, volume / meanLength);
  EXPECT_NEAR(pcsa.areaCosine, volume * std::cos(meanAngle * kPhantomPi / 180) / meanLength,
              1e-9 * volume);
  // without a volume there is no PCSA, never one of 0
  EXPECT_FALSE(pcsaOf(fibres, 0).valid);
}

// the same fibre points in two layers whose frames are on other landmarks: as stored they
// share no axes, so nothing is built across them; in the arm's axes they are one muscle
TEST(MuscleArchitecture, NothingIsBuiltAcrossFramesThatDisagree) {
  Phantom p = digitised({unipennate(20, 15, 5, 5)}, 9);
  const ReferencePoints other{Point3{150, 20, 30}, Point3{100, 60, 0}, Point3{90, 70, 80}};
  Layer moved = p.muscle.heads[0].layers[0];
  for (Fibre& f : moved.fibres)
    for (Point3& q : f) q = expressInFrame(other, q + Point3{0, 40, 0});
  moved.frame = other;
  p.muscle.heads[0].layers.push_back(moved);
  ArchitectureOptions options;
  const MuscleArchitecture stored = analyseMuscle(p.muscle, options);
  EXPECT_TRUE(stored.mixedFrames && stored.heads[0].mixedFrames);
  EXPECT_FALSE(stored.hull.estimated || stored.envelope.estimated);
  EXPECT_FALSE(stored.heads[0].proximal.fitted);
  EXPECT_EQ(stored.fibres.size(), 50u);  // each fibre's own figures stay
  options.space = PointSpace::arm;
  const MuscleArchitecture arm = analyseMuscle(p.muscle, options);
  EXPECT_FALSE(arm.mixedFrames || arm.movedFrames);
  for (const FibreArchitecture& f : arm.fibres) EXPECT_NEAR(f.paDistal, 20, 3);
}

TEST(MuscleArchitecture, HullOfAFilledBoxIsItsVolume) {
  // fibres along x through a 40 x 30 x 20 mm box, 5 mm apart, 0.1 mm noise
  std::mt19937 random(8);
  PhantomHead box;
  for (int y = 0; y <= 30; y += 5)
    for (int z = 0; z <= 20; z += 5)
      box.fibres.push_back({{0, double(y), double(z)}, {1, 0, 0}, 40, 0});
  const std::vector<Fibre> fibres = digitiseHead(box, random, 0.1);
  std::vector<Point3> points;
  for (const Fibre& f : fibres) points.insert(points.end(), f.begin(), f.end());
  const HullVolume hull = convexHullVolume(points);
  ASSERT_TRUE(hull.estimated);
  EXPECT_NEAR(hull.mm3, 40 * 30 * 20, 0.05 * 40 * 30 * 20);
  // the same box as an exact lattice, without noise: its faces are planes of many points
  // each, the hardest case for a hull's precision
  std::vector<Point3> lattice;
  for (int x = 0; x <= 40; x += 5)
    for (int y = 0; y <= 30; y += 5)
      for (int z = 0; z <= 20; z += 5) lattice.push_back({double(x), double(y), double(z)});
  const HullVolume exact = convexHullVolume(lattice);
  ASSERT_TRUE(exact.estimated);
  EXPECT_NEAR(exact.mm3, 40 * 30 * 20, 1e-6);
  // flat or too few points give no estimate
  EXPECT_FALSE(convexHullVolume({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}).estimated);
  EXPECT_FALSE(convexHullVolume({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).estimated);
}

TEST(MuscleArchitecture, RegionsSummariseAndFlagFewFibres) {
  const Spread s = spreadOf({4, 1, 3, 2});
  EXPECT_EQ(s.n, 4u);
  EXPECT_DOUBLE_EQ(s.median, 2.5);
  EXPECT_DOUBLE_EQ(s.low, 1);
  EXPECT_DOUBLE_EQ(s.high, 4);
  EXPECT_DOUBLE_EQ(s.mean, 2.5);
  EXPECT_DOUBLE_EQ(s.sd, std::sqrt(5.0 / 3));
  // 30 fibres in one head: the muscle and head regions are enough, the thirds are not
  const Phantom p = digitised({unipennate(30, 15, 6, 5)}, 9);
  ArchitectureOptions options;
  options.hasAxis = true;
  options.axis = {{0, 0, 0}, {1, 0, 0}};
  const MuscleArchitecture m = analyseMuscle(p.muscle, options);
  const std::vector<Region> regions = regionsOf(m, true);
  ASSERT_EQ(regions.size(), 6u);  // muscle, head, layer, three thirds
  EXPECT_FALSE(regions[0].tooFew);
  EXPECT_EQ(regions[0].fibres, 30u);
  std::size_t inThirds = 0;
  for (int t = 0; t < 3; ++t) {
    EXPECT_EQ(regions[std::size_t(3 + t)].kind, RegionKind::third);
    EXPECT_TRUE(regions[std::size_t(3 + t)].tooFew);
    EXPECT_GT(regions[std::size_t(3 + t)].fibres, 0u);
    inThirds += regions[std::size_t(3 + t)].fibres;
  }
  EXPECT_EQ(inThirds, 30u);
  EXPECT_EQ(regions[0].paAxis.n, 30u);
  EXPECT_NEAR(regions[0].paAxis.mean, 30, 1);
}
