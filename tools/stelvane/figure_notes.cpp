/*
 * Builds the texts printed beside a figure that is n/a or that means something other than its
 * column says. volumeNote turns a VolumeMissing reason into words. pcsaNote uses that reason when
 * there is no volume; otherwise it gathers paNote's texts for both ends when the PCSA has no
 * pennation. paNote asks headEndNote about one head, or about every head with the head's number
 * prefixed. Every function returns "" when there is nothing to say, and callers print a note only
 * when it is not empty.
 */
#include "tools/stelvane/figure_notes.h"

#include <cstdio>

namespace {
// only the stored space refuses: there layers on other landmarks share no axes
std::string mixedText(PointSpace) {
  return "its layers sit in reference frames on different landmarks: --space arm (or "
         "auto) measures them together";
}

// One decimal place: 72.04 prints as "72.0".
std::string degrees(double v) {
  char s[32];
  std::snprintf(s, sizeof s, "%.1f", v);
  return s;
}

// The checks run in a fixed order. A surface head gives "", then mixed frames give n/a, then an
// unfitted attachment surface gives n/a. An end that is not parallel-fibred gives "", since its PA
// is the angle to an aponeurosis. Only a parallel end gets an explanation, and that explanation is
// n/a unless an axis was given. For example, a proximal steepness of 80 reads "parallel-fibred at
// this end (fibres meet its surface at 80.0 deg, ...)".
std::string headEndNote(const MuscleArchitecture& m, unsigned h, FibreEnd end, bool hasAxis) {
  const HeadArchitecture& head = m.heads[h];
  if (head.isSurface) return "";
  if (head.mixedFrames) return "n/a: " + mixedText(m.space);
  const bool proximal = end == FibreEnd::proximal;
  const AttachmentSurface& s = proximal ? head.proximal : head.distal;
  if (!s.fitted) return "n/a: no attachment surface (fewer than 3 fibre ends, or all on one line)";
  if (!(proximal ? head.proximalParallel : head.distalParallel)) return "";
  const std::string why = "parallel-fibred at this end (fibres meet its surface at " +
                          degrees(proximal ? head.proximalSteepness : head.distalSteepness) +
                          " deg, a plate, not an aponeurosis)";
  return hasAxis ? why + ": PA against the line of action" : "n/a: " + why + ", and no --axis";
}
}  // namespace

std::string volumeNote(const PartVolume& v, PointSpace space) {
  switch (v.missing) {
    case VolumeMissing::none: return "";
    case VolumeMissing::fewFibres:
      return "n/a: fewer than " + std::to_string(kVolumeFibres) + " fibres";
    case VolumeMissing::flat: return "n/a: its points span no volume (one plane or one line)";
    case VolumeMissing::mixedFrames: return "n/a: " + mixedText(space);
    case VolumeMissing::massesSpent: return "n/a: the weighed heads hold all of the muscle's mass";
    case VolumeMissing::noShare:
      return "n/a: no alpha shape of its own (fewer than " + std::to_string(kVolumeFibres) +
             " fibres) to take its share of the muscle's volume by";
  }
  // Reached only for a value outside the enumerators listed above.
  return "";
}

std::string pcsaNote(const PartVolume& v, const MuscleArchitecture& m, bool hasAxis) {
  // With no volume there is no PCSA either, and the volume's own reason stands for both.
  if (v.source == VolumeSource::none) return volumeNote(v, m.space);
  if (!v.pcsa.valid) return "n/a: no fibre with a length";
  if (v.pcsa.hasPennation) return "";
  std::string why;
  for (FibreEnd end : {FibreEnd::proximal, FibreEnd::distal}) {
    const std::string note = paNote(m, v.head, end, hasAxis);
    if (!note.empty()) why += (why.empty() ? "" : "; ") + note;
  }
  // The per-end notes are joined with "; " inside one pair of parentheses. With neither end noted,
  // the text is just "PCSA cos n/a: no pennation".
  return "PCSA cos n/a: no pennation" + (why.empty() ? "" : " (" + why + ")");
}

std::string paNote(const MuscleArchitecture& m, int head, FibreEnd end, bool hasAxis) {
  if (head >= 0) return headEndNote(m, unsigned(head), end, hasAxis);
  std::string all;
  for (unsigned h = 0; h < m.heads.size(); ++h) {
    const std::string note = headEndNote(m, h, end, hasAxis);
    if (!note.empty())
      all += (all.empty() ? "" : "; ") + ("head " + std::to_string(h + 1) + " " + note);
  }
  return all;
}

// With head false the index is ignored. With head true it must be a valid index into m.heads, as
// nothing here checks it.
std::string framesNote(const MuscleArchitecture& m, bool head, int index) {
  const bool mixed = head ? m.heads[std::size_t(index)].mixedFrames : m.mixedFrames;
  const bool moved = head ? m.heads[std::size_t(index)].movedFrames : m.movedFrames;
  const std::string whole = "whole-" + std::string(head ? "head" : "muscle") + " figures ";
  // Mixed frames win over moved frames; only a muscle or head whose frames are not mixed can get
  // the moved-frames warning.
  if (mixed) return whole + "n/a: " + mixedText(m.space);
  if (moved)
    return whole + "in the arm's axes, though some of its layers were framed on the same "
                   "landmarks in other places: if the specimen was moved between them, only "
                   "--space stored holds them together";
  return "";
}
