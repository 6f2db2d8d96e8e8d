/*
 * looks up a muscle density by how the tissue was kept: a name is folded and matched against
 * several spellings, each mapped to one entry of a table built once, on first use, and shared by
 * every later call.
 */
#include "figures/fixation_density.h"

#include <cctype>

#include "figures/muscle_architecture.h"

namespace {
// drops every blank, inside the name too, and lowers the case, so "4 % Formaldehyde" folds to
// "4%formaldehyde".
std::string folded(const std::string& name) {
  std::string s;
  for (char c : name)
    if (!std::isspace(static_cast<unsigned char>(c)))
      s += char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

const std::vector<FixationDensity>& fixationDensities() {
  static const std::vector<FixationDensity> known = {
      {"fresh", kMuscleDensity, "Mendez and Keys 1960"},
      // human muscle after fixation in 4 % formaldehyde (10 % formalin)
      {"formaldehyde", 1.112, "Ward and Lieber 2005"},
  };
  return known;
}

const FixationDensity* fixationDensity(const std::string& name) {
  const std::string n = folded(name);
  const auto& known = fixationDensities();
  if (n == "fresh" || n == "unfixed") return &known[0];
  if (n == "formaldehyde" || n == "formalin" || n == "4%formaldehyde" || n == "10%formalin")
    return &known[1];
  return nullptr;
}

std::string fixationNames() {
  return "fresh, formaldehyde (also: formalin, 4% formaldehyde, 10% formalin)";
}
