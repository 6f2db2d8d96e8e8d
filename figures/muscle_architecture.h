#pragma once
// a muscle's architecture from its digitised fibres: each fibre's bundle length and
// curvature from its smoothed path (fibre_smoothing), its pennation at both ends against
// the attachment surfaces its head's fibre ends define (attachment_surface), the volume
// and the physiological cross-sectional area, and the same figures by region.
// millimetres, degrees, grams.
#include <string>
#include <vector>

#include "figures/alpha_shape_volume.h"
#include "figures/attachment_surface.h"
#include "figures/fibre_smoothing.h"
#include "figures/hull_volume.h"
#include "model/fibre_measures.h"
#include "model/muscle/muscle.h"
#include "model/point_space.h"

// skeletal muscle, g/cm^3 (Mendez and Keys 1960)
constexpr double kMuscleDensity = 1.056;
// fewer fibres than this make a region's length and area untrustworthy
constexpr std::size_t kFewFibres = 25;
// fewer fibres than this span no volume worth the name: a part of them gets no estimate
constexpr std::size_t kVolumeFibres = 3;
// fibres that meet an end's surface steeper than this (the median over a head) end on a
// plate across them (a tendon plate, the end of a strap muscle), not on an aponeurosis
// along them: that end is parallel-fibred, and its angle is no pennation. above the 70
// degrees the tool must still measure, below the 90 of a plate met head on
constexpr double kPlateAngle = 72;

enum class FibreEnd { proximal, distal };

// a head (layer -1) or one layer whose strokes trace an end's attachment: its points are
// that surface, for its own head (a layer) or for every other head (a whole head)
struct SurfaceLayer {
  FibreEnd end = FibreEnd::proximal;
  unsigned head = 0;
  int layer = -1;
};

struct ArchitectureOptions {
  PointSpace space = PointSpace::stored;
  bool hasAxis = false;  // the line of action: proximal is the end nearer its first point
  LineOfAction axis;
  std::vector<SurfaceLayer> surfaces;
};

struct FibreArchitecture {
  unsigned head = 0, layer = 0, fibre = 0;
  FibreMeasures polyline;  // the figures of the points as digitised
  SmoothFibre smooth;
  double length = 0;     // bundle length: the smoothed curve's, else the polyline's
  double curvature = 0;  // degrees per mm, likewise
  bool startIsProximal = true;
  bool hasPaProximal = false, hasPaDistal = false;
  // against the attachment surfaces, 0..90 degrees; at a parallel-fibred end the chord's
  // against the line of action, and none without one
  double paProximal = 0, paDistal = 0;
  int third = -1;  // 0 proximal, 1 middle, 2 distal along the axis
};

struct HeadArchitecture {
  bool isSurface = false;  // the whole head traces a surface: it has no fibres
  std::vector<bool> layerIsSurface;
  // its layers (and the surfaces serving it) sit in frames that do not agree in the space
  // asked for: no surface, angle, hull or volume is built across them
  bool mixedFrames = false;
  // in the arm's space: two of its layers were framed on the same landmarks in other places
  // (the specimen may have moved between them; the stored space would hold them together)
  bool movedFrames = false;
  AttachmentSurface proximal, distal;
  std::string proximalFrom, distalFrom;  // "fibre ends" or "head H layer L" / "head H"
  // an end whose fibres meet its surface at more than kPlateAngle (median): parallel-fibred
  bool proximalParallel = false, distalParallel = false;
  double proximalSteepness = 0, distalSteepness = 0;  // that median, degrees
  std::size_t fibres = 0;
  HullVolume hull;            // of its fibres' points
  AlphaShapeVolume envelope;  // likewise; kVolumeFibres fibres at least
};

struct MuscleArchitecture {
  std::vector<FibreArchitecture> fibres;  // measured fibres only (two points at least)
  std::vector<HeadArchitecture> heads;
  PointSpace space = PointSpace::stored;
  bool mixedFrames = false;  // as a head's, over the whole muscle: no hull, volume or thirds
  bool movedFrames = false;
  HullVolume hull;  // of every fibre's points
  AlphaShapeVolume envelope;
};

MuscleArchitecture analyseMuscle(const Muscle& muscle, const ArchitectureOptions& options);

// the mean pennation a fibre stands for: the mean of its two ends' angles where it has
// them, else the one it has; false when it has neither
bool fibrePennation(const FibreArchitecture& f, double& degrees);

struct Pcsa {
  double volume = 0;      // mm^3
  double meanLength = 0;  // mm
  double meanPennation = 0;
  bool hasPennation = false;
  double area = 0;        // volume / mean length, mm^2
  double areaCosine = 0;  // volume * cos(mean pennation) / mean length, mm^2
  bool valid = false;     // a volume and at least one fibre with a length
};

// from a volume in mm^3 (0: none, the PCSA is not valid)
Pcsa pcsaOf(const std::vector<const FibreArchitecture*>& fibres, double volume);

// median (min-max) and mean +- SD of one figure over a region
struct Spread {
  std::size_t n = 0;
  double median = 0, low = 0, high = 0, mean = 0, sd = 0;  // sd 0 below two values
};
Spread spreadOf(std::vector<double> values);

enum class RegionKind { muscle, head, layer, third };
struct Region {
  RegionKind kind = RegionKind::muscle;
  int head = -1, layer = -1, third = -1;
  std::size_t fibres = 0;
  Spread length, paProximal, paDistal, paAxis, curvature;
  bool tooFew = false;  // fewer than kFewFibres fibres
};

// the muscle, each head, each layer (capture order: superficial to deep) and, with an
// axis, the thirds along it; a head or layer that traces a surface is no region
std::vector<Region> regionsOf(const MuscleArchitecture& m, bool withAxis);
