#pragma once
// fibre lengths normalised to the sarcomere: a fibre measured at sarcomere length Ls is
// taken to the length it has at the optimal sarcomere length Ls0, Lf = L' * Ls0 / Ls, so
// muscles fixed at different joint angles compare. lengths in mm, sarcomeres in µm.
#include <map>
#include <utility>
#include <vector>

#include "figures/muscle_architecture.h"

// the optimal sarcomere length of human skeletal muscle, µm (Walker and Schrodt 1974)
constexpr double kOptimalSarcomereUm = 2.7;
// a sarcomere is a few micrometres; a length in nm or mm is a slip of the unit
constexpr double kMinSarcomereUm = 0.5, kMaxSarcomereUm = 10;

// the sarcomere lengths measured in one muscle: for the whole muscle, a head or a layer;
// the most particular one a fibre lies in is its own
struct SarcomereLengths {
  double muscle = 0;                                       // 0: not measured
  std::map<unsigned, double> heads;                        // by head index
  std::map<std::pair<unsigned, unsigned>, double> layers;  // by head and layer index
  bool any() const { return muscle > 0 || !heads.empty() || !layers.empty(); }
  // 0 when the fibre's layer, head and muscle have none
  double of(unsigned head, unsigned layer) const;
};

// L' * Ls0 / Ls
inline double normalisedLength(double length, double sarcomereUm, double optimalUm) {
  return length * optimalUm / sarcomereUm;
}

// the architecture as the PCSA takes it: each fibre's bundle length normalised where its
// sarcomere length is known; the others keep their length and are counted in `without`
MuscleArchitecture normalisedArchitecture(const MuscleArchitecture& m, const SarcomereLengths& s,
                                          double optimalUm, std::size_t& without);
