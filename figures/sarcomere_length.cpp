/*
 * Finds each fibre's sarcomere length at the most particular level measured, then rescales bundle
 * lengths on a copy of the architecture, counting the fibres left as they were.
 */
#include "figures/sarcomere_length.h"

double SarcomereLengths::of(unsigned head, unsigned layer) const {
  const auto l = layers.find({head, layer});
  if (l != layers.end()) return l->second;
  const auto h = heads.find(head);
  if (h != heads.end()) return h->second;
  return muscle;
}

MuscleArchitecture normalisedArchitecture(const MuscleArchitecture& m, const SarcomereLengths& s,
                                          double optimalUm, std::size_t& without) {
  MuscleArchitecture n = m;
  without = 0;
  for (FibreArchitecture& f : n.fibres) {
    const double ls = s.of(f.head, f.layer);
    // Zero means no level was measured, so the length stays unscaled; only `length` changes, while
    // the polyline and smoothed figures keep their digitised values.
    if (ls > 0)
      f.length = normalisedLength(f.length, ls, optimalUm);
    else
      ++without;
  }
  return n;
}
