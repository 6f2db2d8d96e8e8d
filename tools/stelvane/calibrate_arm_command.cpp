// stelvane calibrate-arm --from RECORD...: the arm's kinematic calibration from recorded
// sessions (stelvane verify records them): cone sockets at three or more places and at
// least one known length. finds the link lengths, offsets, twists, joint zeros and beta
// that the data determine, reports the single-point spread and length error before and
// after on articulations held out of the fit, and writes SVARM.DAT, which the digitiser
// and the companion read with the module's geometry.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "arm/arm_calibration.h"
#include "files/arm_correction_writer.h"
#include "model/units.h"
#include "tools/stelvane/arm_places.h"
#include "tools/stelvane/command_line.h"
#include "tools/stelvane/commands.h"

namespace {
// The parser fills these and runCalibrateArm reads them once; out starts as
// kArmCorrectionFileName, and check makes the run stop before anything is written.
struct CalibrateArmOptions {
  std::vector<std::string> from;
  std::string out = kArmCorrectionFileName;
  bool check = false;
};

// several records of the same arm as one
bool readRecords(const std::vector<std::string>& paths, ArmRecord& all, std::string& error) {
  // Fails at the first record that cannot be read, or whose parameter or extended block differs
  // from the first record's; an empty path list gives an empty record.
  for (std::size_t k = 0; k < paths.size(); ++k) {
    ArmRecord r;
    if (!readRecordFile(paths[k], r, error)) return false;
    if (k > 0 && (r.parameterBlock != all.parameterBlock || r.extendedBlock != all.extendedBlock)) {
      error = paths[k] + ": recorded on an arm with another geometry than " + paths[0];
      return false;
    }
    // This counts the places merged so far, so that this record's known lengths can point into the
    // merged list. A first record of 4 places turns a second record's length from 0 to 2 into 4 to
    // 6. all starts empty here, so the first record's offset is 0.
    const int offset = int(all.places.size());
    // The first record supplies everything else in the merged record; its places and lengths are
    // cleared so that the lines below add them once, like every other record's.
    if (k == 0) all = r, all.places.clear(), all.lengths.clear();
    all.places.insert(all.places.end(), r.places.begin(), r.places.end());
    for (KnownLength l : r.lengths) all.lengths.push_back({l.from + offset, l.to + offset, l.mm});
  }
  return true;
}

// the corrections in force plus what the fit changed, in the file's units
ArmCorrections corrected(const ArmSession& s, const ArmCalibration& c) {
  // Starts from the corrections read with the session and adds each parameter's after minus
  // before. Twists, zeros and beta are turned from radians into degrees, while lengths and offsets
  // are added as they are.
  ArmCorrections out = s.armCorrections.corrections;
  const auto change = [&](int k) { return c.after[std::size_t(k)] - c.before[std::size_t(k)]; };
  for (int i = 0; i < 6; ++i) {
    out.length[i] += change(kLengthParam + i);
    out.offset[i] += change(kOffsetParam + i);
    out.twist[i] += change(kTwistParam + i) * kDegreesPerRadian;
    out.zero[i] += change(kZeroParam + i) * kDegreesPerRadian;
  }
  out.beta += change(kBetaParam) * kDegreesPerRadian;
  return out;
}

// Only parameters in determined are shown with their change, angles in degrees and the rest in mm;
// those in left are only named.
void printFit(const ArmCalibration& c) {
  std::printf("Parameters fitted (%zu; condition %.0f of the scaled problem):\n",
              c.determined.size(), c.condition);
  for (int k : c.determined) {
    const double d = c.after[std::size_t(k)] - c.before[std::size_t(k)];
    if (isAngleParameter(k))
      std::printf("  %-7s %+9.4f degrees\n", parameterName(k), d * kDegreesPerRadian);
    else
      std::printf("  %-7s %+9.4f mm\n", parameterName(k), d);
  }
  std::printf(
      "Left as they are (the data cannot tell them apart from the others or from a "
      "move of the whole arm):");
  for (int k : c.left) std::printf(" %s", parameterName(k));
  std::printf(
      "\nFitted samples from their socket's point: RMS %.4f mm before, %.4f mm after "
      "(%d iterations)\n",
      c.rmsBefore, c.rmsAfter, c.iterations);
  std::printf(
      "Held out of the fit (every fourth articulation, %d samples):\n"
      "  single-point 2 sigma  %.4f mm before, %.4f mm after\n"
      "  largest length error  %+.4f mm before, %+.4f mm after\n",
      c.heldAfter.samples, c.heldBefore.twoSigma, c.heldAfter.twoSigma, c.heldBefore.lengthError,
      c.heldAfter.lengthError);
  std::fflush(stdout);
}

// Judges the total corrections rather than the fit's change alone, so corrections already in force
// count too; the first value beyond its limit sets why and ends the check.
bool withinBounds(const ArmCorrections& c, std::string& why) {
  for (int i = 0; i < 6; ++i)
    for (double v : {c.length[i], c.offset[i]})
      if (std::fabs(v) > kMaxLengthCorrectionMm)
        return why = "a length correction beyond " + std::to_string(kMaxLengthCorrectionMm) + " mm",
               false;
  for (int i = 0; i < 6; ++i)
    for (double v : {c.twist[i], c.zero[i]})
      if (std::fabs(v) > kMaxAngleCorrectionDegrees)
        return why = "an angle correction beyond 2 degrees", false;
  if (std::fabs(c.beta) > kMaxAngleCorrectionDegrees)
    return why = "a beta correction beyond 2 degrees", false;
  return true;
}

// The steps run in this order: merge the records, replay them into a session, fit, refuse a fit
// that spreads the held-out data, stop here for --check, then bound and write the totals. Any
// failure reports its reason and gives kExitFailed with nothing written.
int runCalibrateArm(const CalibrateArmOptions& o) {
  ArmRecord record;
  std::string error;
  if (!readRecords(o.from, record, error)) return reportError("calibrate-arm", error), kExitFailed;
  ArmSession session;
  // The fit works on the session's geometry, so a parameter block that replaySession rejects ends
  // the run.
  if (!replaySession(record, session)) {
    reportError("calibrate-arm", "the recorded parameter block is not one the digitiser can use");
    return kExitFailed;
  }
  const ArmCalibration c = calibrateArm(session, record);
  if (!c.fitted) {
    reportError("calibrate-arm", "cannot calibrate: " + c.reason + "; nothing written");
    return kExitFailed;
  }
  printFit(c);
  // a fit that makes the held-out data worse is not written
  if (c.heldAfter.twoSigma > c.heldBefore.twoSigma * 1.05 + 0.005) {
    // The limit allows 5 percent plus 0.005 mm: a held-out 2 sigma of 0.100 mm before may reach
    // 0.110 mm after.
    reportError("calibrate-arm",
                "the fit spreads the held-out articulations more than before: "
                "the sockets may have moved; nothing written");
    return kExitFailed;
  }
  // --check exits before the bounds and the write. It gives 1 when the held-out 2 sigma falls by
  // more than 0.02 mm (for example, 0.120 to 0.095), and 0 otherwise.
  if (o.check) return c.heldBefore.twoSigma - c.heldAfter.twoSigma > 0.02 ? kExitFound : 0;
  const ArmCorrections total = corrected(session, c);
  if (!withinBounds(total, error)) {
    reportError("calibrate-arm",
                "the fit asks for " + error + ", more than an arm is off by; nothing written");
    return kExitFailed;
  }
  if (!writeArmCorrectionFile(o.out, total, "stelvane calibrate-arm, " + utcNow(), error)) {
    reportError("calibrate-arm", error);
    return kExitFailed;
  }
  std::printf(
      "Wrote %s (the previous file, if any, is kept as %s.bak). The digitiser and the "
      "companion read it when they connect.\n",
      o.out.c_str(), o.out.c_str());
  return 0;
}
}  // namespace

void addCalibrateArmCommand(CLI::App& program) {
  // Shared, so the callback, which runs after the parser has filled the options, still owns them.
  auto o = std::make_shared<CalibrateArmOptions>();
  CLI::App* c = program.add_subcommand(
      "calibrate-arm",
      "Kinematic calibration of the arm from recorded sessions (stelvane verify records them): "
      "cone sockets at 3 or more places and at least one known length. Writes SVARM.DAT.");
  c->add_option("--from", o->from, "recorded sessions of the arm (one or more)")->required();
  c->add_option("--out", o->out, "the corrections file to write (default SVARM.DAT)");
  c->add_flag("--check", o->check,
              "only report: exit status 1 when a calibration would lower the held-out spread");
  c->callback([o] { finishCommand(runCalibrateArm(*o)); });
}
