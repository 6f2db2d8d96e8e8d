// stelvane calibrate [PORT BAUD] [--out FILE] [--check]: stylus tip calibration by
// pivoting. the operator rests the tip in a small conical hole and swings the stylus
// around it with button 1 held; the SVTIP.DAT corrections and the pivot point that make
// every sample give the same tip are fitted on the session's own kinematics, and written
// only when the samples agree well after the fit.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "arm/pivot_calibration.h"
#include "files/tip_offset_writer.h"
#include "model/units.h"
#include "tools/stelvane/arm_link.h"
#include "tools/stelvane/command_line.h"
#include "tools/stelvane/commands.h"
#include "tools/stelvane/number_range.h"

namespace {
constexpr double kDefaultMaxResidualMm = 0.5;
// a fit that lowers the spread by less than this is not worth a new file
constexpr double kWorthwhileMm = 0.05;

struct CalibrateOptions {
  ArmLinkOptions link;
  std::string out = kTipOffsetFileName;
  bool check = false;
  double maxResidualMm = kDefaultMaxResidualMm;
};

void printInstructions() {
  std::printf(
      "\nPivot calibration of the stylus tip.\n"
      "  1. Rest the stylus tip in a small conical hole (a centre-punch mark) on something "
      "that\n     will not move.\n"
      "  2. Hold button 1 and swing the stylus around the resting tip: tilt it every way, "
      "as far\n     as it goes, keeping the tip in the hole. The meter shows the turn in the "
      "stylus's\n     least-turned direction: 15 degrees or more (about 30 degrees of tilt "
      "every way).\n"
      "  3. Release button 1 to finish. Ctrl-C cancels.\n"
      "Waiting for button 1...\n");
  std::fflush(stdout);
}

// samples while button 1 is held, from its first press to its release (two samples in a
// row showing it up: a damaged buttons byte ends no sweep); false when cancelled
bool collectSweep(ArmSession& session, std::vector<PivotSample>& samples) {
  PivotProgress progress(session);
  bool pressed = false;
  int upInARow = 0;
  int shownSamples = -1;
  while (!stopRequested()) {
    if (!nextSample(session, 20)) continue;
    const bool down = (session.link.buttons & 1) != 0;
    if (!down) {
      if (pressed && ++upInARow >= 2) break;
      continue;
    }
    upInARow = 0;
    pressed = true;
    PivotSample s;
    for (int i = 0; i < 6; ++i) s.jointAngles[i] = session.jointAngles[i];
    samples.push_back(s);
    progress.add(s);
    // a handful of updates a second is what the eye follows
    if (progress.samples() - shownSamples >= 10 || shownSamples < 0) {
      std::printf("\r  %5d samples, the stylus turned %5.1f degrees ", progress.samples(),
                  progress.turnDegrees());
      std::fflush(stdout);
      shownSamples = progress.samples();
    }
  }
  if (pressed)
    std::printf("\r  %5d samples, the stylus turned %5.1f degrees \n", progress.samples(),
                progress.turnDegrees());
  return !stopRequested();
}

void printResidual(const char* what, const PivotResidual& r) {
  std::printf("%s: RMS %.3f mm, largest %.3f mm\n", what, r.rms, r.largest);
}

void printCorrections(const char* what, const TipOffsets& inches) {
  std::printf("%s:\n", what);
  const struct {
    const char* key;
    double value;
  } rows[] = {
      {"D5Delta", inches.d5Delta}, {"D4Delta", inches.d4Delta}, {"A5Delta", inches.a5Delta}};
  for (const auto& row : rows)
    std::printf("  %s  %+10.6f in  %+9.3f mm\n", row.key, row.value, row.value * kMmPerInch);
}

TipOffsets inInches(const StylusCorrection& mm) {
  return {mm.d5 / kMmPerInch, mm.d4 / kMmPerInch, mm.a5 / kMmPerInch};
}

TipOffsets plus(const TipOffsets& a, const TipOffsets& b) {
  return {a.d5Delta + b.d5Delta, a.d4Delta + b.d4Delta, a.a5Delta + b.a5Delta};
}

// the line's record over the sweep: answers dropped for their form among all answers
struct LineRecord {
  unsigned long damaged = 0;
  unsigned long answers = 0;
};

// connects, shows the corrections in force, takes one sweep and lets the arm go; the
// session stays for its geometry, which the fit needs
bool measureSweep(const CalibrateOptions& options, ArmSession& session,
                  std::vector<PivotSample>& samples, LineRecord& line) {
  if (!connectArm("calibrate", options.link, session)) return false;
  printTipOffsets(session.tipOffsets);
  printInstructions();
  const AnswerCounts before = answerCounts();
  const bool swept = collectSweep(session, samples);
  const AnswerCounts after = answerCounts();
  armDisconnect(session);
  line.damaged = after.damaged - before.damaged;
  line.answers = line.damaged + after.good - before.good;
  if (!swept) reportError("calibrate", "cancelled; nothing written");
  return swept;
}

void printFit(const PivotFit& fit, const TipOffsets& fitted) {
  printCorrections("Corrections found (on top of those in force)", fitted);
  std::printf("Pivot point (mm, arm axes): %.3f %.3f %.3f\n", fit.pivot[0], fit.pivot[1],
              fit.pivot[2]);
  printResidual("Spread of the tips after the fit", fit.after);
}

// --check: whether a new calibration would help, judged only when the fit itself holds
int judgeCalibration(const CalibrateOptions& options, const PivotFit& fit) {
  // a fit the samples do not agree with judges nothing: that is a failed measurement
  if (fit.after.rms > options.maxResidualMm) {
    std::printf(
        "The tips spread by %.3f mm even after the fit (more than %.3f): did the tip "
        "stay in the hole? Try again before trusting either result.\n",
        fit.after.rms, options.maxResidualMm);
    std::fflush(stdout);
    return kExitFailed;
  }
  const bool helps = fit.before.rms - fit.after.rms >= kWorthwhileMm;
  if (helps)
    std::printf("A calibration would help: the spread would fall from %.3f to %.3f mm.\n",
                fit.before.rms, fit.after.rms);
  else
    std::printf(
        "The stylus is calibrated: a new calibration would change the spread by "
        "less than %.2f mm.\n",
        kWorthwhileMm);
  std::fflush(stdout);
  return helps ? kExitFound : 0;
}

// writes the corrections in force plus the fitted ones, unless the tips still disagree
// or a correction is more than a stylus can be off by
int writeCorrections(const CalibrateOptions& options, const PivotFit& fit, const TipOffsets& total,
                     bool noisyLine) {
  char why[300];
  if (fit.after.rms > options.maxResidualMm) {
    std::snprintf(why, sizeof why,
                  "the tips still spread by %.3f mm RMS after the fit (at most %.3f allowed, "
                  "--max-residual): %s; nothing written",
                  fit.after.rms, options.maxResidualMm,
                  noisyLine ? "the line is damaging packets (check the cable and its "
                              "connections)"
                            : "the tip may have slipped");
    reportError("calibrate", why);
    return kExitFailed;
  }
  for (double v : {total.d5Delta, total.d4Delta, total.a5Delta}) {
    if (std::fabs(v) > kMaxTipOffsetInches) {
      std::snprintf(why, sizeof why,
                    "a correction of %.3f inches is more than a stylus can be off by (%g inches "
                    "at most); nothing written",
                    v, kMaxTipOffsetInches);
      reportError("calibrate", why);
      return kExitFailed;
    }
  }
  printCorrections(("Corrections written to " + options.out).c_str(), total);
  std::string error;
  if (!writeTipOffsetFile(options.out, total, error)) {
    reportError("calibrate", error);
    return kExitFailed;
  }
  std::printf(
      "Wrote %s (the previous file, if any, is kept as %s.bak). The digitiser reads it "
      "when it connects.\n",
      options.out.c_str(), options.out.c_str());
  std::fflush(stdout);
  return 0;
}

int runCalibrate(const CalibrateOptions& options) {
  stopOnInterrupt();
  ArmSession session;
  std::vector<PivotSample> samples;
  LineRecord line;
  if (!measureSweep(options, session, samples, line)) return kExitFailed;

  const PivotFit fit = fitPivot(session, samples);
  std::printf("\n");
  // a line that damages packets shows in both: answers dropped for their form, and
  // samples that looked whole but lie far from the others
  const bool noisyLine = line.damaged > 0 && fit.dropped > 0;
  if (line.damaged > 0 || fit.dropped > 0)
    std::printf(
        "Left out: %lu of %lu answers damaged on the line, %d of %zu samples far from the "
        "others.\n",
        line.damaged, line.answers, fit.dropped, samples.size());
  printResidual("Spread of the tips with the geometry in force", fit.before);
  if (fit.outcome != PivotOutcome::fitted) {
    const std::string lineNote =
        noisyLine ? " (the line is damaging packets: check the cable and its connections)" : "";
    reportError("calibrate", fit.reason + lineNote + (options.check ? "" : "; nothing written"));
    return kExitFailed;
  }
  const TipOffsets fitted = inInches(fit.correction);
  printFit(fit, fitted);
  if (options.check) return judgeCalibration(options, fit);
  return writeCorrections(options, fit, plus(session.tipOffsets.offsets, fitted), noisyLine);
}
}  // namespace

void addCalibrateCommand(CLI::App& program) {
  auto options = std::make_shared<CalibrateOptions>();
  CLI::App* command = program.add_subcommand(
      "calibrate",
      "Stylus tip calibration by pivoting: rest the tip in a small conical hole and swing "
      "the stylus around it with button 1 held. Fits the SVTIP.DAT corrections and writes "
      "them when the samples agree.");
  addPortAndBaud(*command, options->link);
  command->add_option("--out", options->out,
                      "the tip-offset file to write (default SVTIP.DAT in the working "
                      "directory; the corrections in force are always read from there)");
  command->add_flag("--check", options->check,
                    "only measure: the spread with the geometry in force, and whether a "
                    "calibration would help (exit status 1 when it would, 2 when the samples "
                    "cannot tell)");
  command
      ->add_option("--max-residual", options->maxResidualMm,
                   "write only when the tips agree to this RMS spread after the fit (" +
                       rangeText(1e-6, 100, "mm") + ")")
      ->default_val(kDefaultMaxResidualMm)
      ->check(numberRange(1e-6, 100, "mm"));
  command->callback([options] { finishCommand(runCalibrate(*options)); });
}
