/*
 * Fills one MuscleStudy from a file already read, and formats the labels and numbers that the page
 * and the tables share. studyMuscle works in order: the digest, then the space the figures are in,
 * then the architecture analysed in that space. Regions and volumes are derived from that
 * architecture, and the check findings come from the file alone.
 */
#include "tools/stelvane/study.h"

#include <cmath>
#include <cstdio>

#include "tools/stelvane/check_findings.h"
#include "tools/stelvane/file_digest.h"

void studyMuscle(MuscleStudy& m, const ArchitectureOptions& options, SpaceChoice space,
                 double muscleGrams, const std::vector<double>& headGrams, double density) {
  m.sha256 = fileSha256(m.file.path);
  m.space = spaceOfFile(space, m.file.muscle);
  m.architecture = analyseFile(m.file, options, m.space);
  // Regions get thirds only with a line of action, so hasAxis is passed along.
  m.regions = regionsOf(m.architecture, options.hasAxis);
  m.findings = checkFindings(m.file);
  m.volumes = volumesOf(m.architecture, muscleGrams, headGrams, density);
}

std::string fixed3(double v) {
  // NaN or an infinity becomes this text instead of a printed number; otherwise, for example,
  // 1.23456 gives "1.235".
  if (!std::isfinite(v)) return "n/a: not a finite number";
  char s[64];
  std::snprintf(s, sizeof s, "%.3f", v);
  return s;
}

std::string regionKindName(RegionKind kind) {
  switch (kind) {
    case RegionKind::muscle: return "muscle";
    case RegionKind::head: return "head";
    case RegionKind::layer: return "layer";
    case RegionKind::third: return "third";
  }
  return "";
}

std::string regionLabel(const MuscleStudy& m, const Region& r) {
  const Muscle& muscle = m.file.muscle;
  switch (r.kind) {
    case RegionKind::muscle: return "muscle " + muscleLabel(muscle);
    case RegionKind::head: return headPlace(muscle, unsigned(r.head));
    case RegionKind::layer: {
      // head and layer are counted from 0 but shown from 1, so head 0, layer 2 of 3 reads "head 1
      // layer 3 of 3 (deep)"; with one layer there is neither tag.
      const unsigned layers = layerCount(muscle, unsigned(r.head));
      std::string label = "head " + std::to_string(r.head + 1) + " layer " +
                          std::to_string(r.layer + 1) + " of " + std::to_string(layers);
      if (layers > 1 && r.layer == 0) label += " (superficial)";
      if (layers > 1 && unsigned(r.layer) == layers - 1) label += " (deep)";
      return label;
    }
    case RegionKind::third:
      // Any third other than 0 or 1 is labelled distal.
      return r.third == 0 ? "proximal third" : r.third == 1 ? "middle third" : "distal third";
  }
  return "";
}

std::string volumeLabel(const MuscleStudy& m, const PartVolume& v) {
  // A negative head marks the whole-muscle volume.
  if (v.head < 0) return "muscle " + muscleLabel(m.file.muscle);
  return headPlace(m.file.muscle, unsigned(v.head));
}
