#pragma once
// the density of muscle tissue by how it was kept: fresh, or fixed in formaldehyde, which
// draws water out and makes the tissue denser. g/cm^3. a density the user gives wins.
#include <string>
#include <vector>

struct FixationDensity {
  const char* name;  // as a study table writes it
  double gramsPerCm3;
  const char* source;  // the published measurement
};

// every fixation the table knows, "fresh" first
const std::vector<FixationDensity>& fixationDensities();

// the entry for a name (case and surrounding blanks ignored; "formalin" and "4% formaldehyde"
// name the same fixation); null when the name is not known
const FixationDensity* fixationDensity(const std::string& name);

// the known names, "fresh, formaldehyde, ..." for a message
std::string fixationNames();
