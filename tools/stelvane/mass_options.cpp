/*
 * Reads the masses weighed after dissection and fits them to the files and their heads.
 * addMassOptions registers --mass, --head-mass and --density into MassArguments, with range checks
 * on the plain numbers. massOptions then checks the counts against the number of files and parses
 * each --head-mass into a HeadMass. Finally massesOfFile resolves those entries against one file's
 * heads. massOptions must run before massesOfFile, which reads only the MassOptions it fills.
 */
#include "tools/stelvane/mass_options.h"

#include <cmath>
#include <cstdlib>

#include "tools/stelvane/command_line.h"
#include "tools/stelvane/muscle_file.h"
#include "tools/stelvane/number_range.h"

namespace {
// a whole number of at least 1, all of the text
bool countingNumber(const std::string& text, std::size_t& n) {
  // At most 9 digits, so strtoul cannot overflow even a 32-bit unsigned long; 0 is refused.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  n = std::size_t(std::strtoul(text.c_str(), nullptr, 10));
  return n >= 1;
}

// "[FILE:]HEAD=GRAMS": the last '=' ends the head, so a head's name may hold one
bool parseHeadMass(const std::string& text, HeadMass& m, bool& withFile) {
  const std::size_t equals = text.rfind('=');
  // An '=' in first place leaves no head.
  if (equals == std::string::npos || equals == 0) return false;
  // The grams after the last '=' must be a number within kMinGrams to kMaxGrams.
  if (!numberInRange(text.substr(equals + 1), kMinGrams, kMaxGrams, m.grams)) return false;
  std::string head = text.substr(0, equals);
  const std::size_t colon = head.find(':');
  std::size_t file = 0;
  // The text before the first ':' is taken as FILE only when it is a counting number; otherwise
  // the colon stays part of the head's name. "2:deep=3.5" gives file 1, head "deep" and 3.5 g,
  // while "a:b=1" gives head "a:b" with no file. Without a file, m.file stays 0.
  withFile = colon != std::string::npos && countingNumber(head.substr(0, colon), file);
  if (withFile) {
    // FILE is counted from 1 on the command line and stored from 0.
    m.file = file - 1;
    head = head.substr(colon + 1);
  }
  m.head = head;
  return !head.empty();
}
}  // namespace

void addMassOptions(CLI::App& command, MassArguments& arguments) {
  command
      .add_option("--mass", arguments.masses,
                  "the muscle's mass weighed after dissection, one per file in the files' "
                  "order (repeat for several): volume = mass / density, and from it the "
                  "PCSA; without it the volume is the alpha shape's estimate (the convex "
                  "hull's beside it) (" +
                      rangeText(kMinGrams, kMaxGrams, "g") + ")")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->check(numberRange(kMinGrams, kMaxGrams, "g"))
      ->option_text("GRAMS");
  command
      .add_option("--head-mass", arguments.headMasses,
                  "a head weighed on its own: HEAD is its number (from 1) or its name, FILE "
                  "the file's place among those given (from 1; needed with several files). "
                  "a muscle without --mass whose heads all have one weighs their sum; heads "
                  "without one share what the muscle's volume leaves by their alpha shapes "
                  "(repeatable; GRAMS " +
                      rangeText(kMinGrams, kMaxGrams, "g") + ")")
      ->option_text("[FILE:]HEAD=GRAMS");
  command
      .add_option("--density", arguments.density,
                  "muscle density for the masses (default 1.056 g/cm3, mammalian skeletal "
                  "muscle; " +
                      rangeText(kMinDensity, kMaxDensity, "g/cm3") + ")")
      ->check(numberRange(kMinDensity, kMaxDensity, "g/cm3"))
      ->option_text("G_PER_CM3");
}

bool massOptions(const MassArguments& arguments, std::size_t files, MassOptions& options) {
  options.density = arguments.density;
  // Either no --mass at all or exactly one per file.
  if (!arguments.masses.empty() && arguments.masses.size() != files) {
    reportError("--mass", "give one mass per file, in the files' order (" + std::to_string(files) +
                              " file" + (files == 1 ? "" : "s") + ", " +
                              std::to_string(arguments.masses.size()) + " masses)");
    return false;
  }
  options.masses = arguments.masses;
  for (const std::string& text : arguments.headMasses) {
    HeadMass m;
    bool withFile = false;
    if (!parseHeadMass(text, m, withFile)) {
      reportError("--head-mass", "\"" + printableName(text) +
                                     "\" is not [FILE:]HEAD=GRAMS (a head's number or name, "
                                     "a mass " +
                                     rangeText(kMinGrams, kMaxGrams, "g") + ")");
      return false;
    }
    // Without FILE, a head mass is accepted only when there is a single file, and it then applies
    // to file 0.
    if (!withFile && files > 1) {
      reportError("--head-mass", "\"" + printableName(text) + "\": with " + std::to_string(files) +
                                     " files, say whose head it is: FILE:HEAD=GRAMS");
      return false;
    }
    // "3:1=2" with two files names file 3 of 2.
    if (m.file >= files) {
      reportError("--head-mass", "\"" + printableName(text) + "\" names file " +
                                     std::to_string(m.file + 1) + " of " + std::to_string(files));
      return false;
    }
    options.headMasses.push_back(m);
  }
  return true;
}

bool massesOfFile(const MassOptions& options, std::size_t file, const Muscle& muscle,
                  double& muscleGrams, std::vector<double>& headGrams, std::string& reason) {
  // 0 stands for not weighed, for the muscle and for each head.
  muscleGrams = file < options.masses.size() ? options.masses[file] : 0;
  headGrams.assign(muscle.heads.size(), 0);
  for (const HeadMass& m : options.headMasses) {
    if (m.file != file) continue;
    std::size_t number = 0;
    std::size_t head = muscle.heads.size();
    // A number within the head count wins over a name. A head literally named "2" in a muscle with
    // two or more heads is therefore reached as head 2, not by name. When several heads share a
    // name, the last one matches.
    if (countingNumber(m.head, number) && number <= muscle.heads.size()) {
      head = number - 1;
    } else {
      for (std::size_t h = 0; h < muscle.heads.size(); ++h)
        if (muscle.heads[h].name == m.head) head = h;
    }
    if (head >= muscle.heads.size()) {
      reason = "--head-mass names head \"" + printableName(m.head) + "\", which the file has not";
      return false;
    }
    // A later --head-mass for the same head replaces an earlier one.
    headGrams[head] = m.grams;
  }
  return true;
}
