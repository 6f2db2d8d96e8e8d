// stelvane verify [PORT BAUD] [--from RECORD] ...: is the arm within its accuracy? the
// single-point articulation test, the sphere test and the length test, guided on the
// console (button 1 takes a sample, button 2 ends a place) or run again from a recorded
// session. every figure beside the lab's limit, pass or fail, and a dated entry in the
// verification log of the working folder. a live run records the raw encoder counts of
// every sample first, so the figures can be worked out again with later corrections.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "arm/arm_record.h"
#include "tools/stelvane/arm_link.h"
#include "tools/stelvane/arm_places.h"
#include "tools/stelvane/command_line.h"
#include "tools/stelvane/commands.h"
#include "tools/stelvane/verification.h"

namespace {
// Filled by the command-line parser through the shared pointer made in addVerifyCommand, then read
// by runVerify. The defaults of places, articulations, spheres and sphere points match the
// minimums the evaluation checks against.
struct VerifyOptions {
  ArmLinkOptions link;
  std::string from, record, limitsFile, log = "arm-verification.log";
  std::vector<std::string> tests;
  int places = 3, articulations = 10, spheres = 2, spherePoints = 25, lengthPositions = 1;
  double sphereDiameter = 0, length = 0;
  VerifyLimits limits;  // from the options; a limits file fills what they leave
};

// Without --test all three tests run; with it only the named ones do, and naming one twice changes
// nothing.
VerifyTests testsOf(const VerifyOptions& o) {
  if (o.tests.empty()) return {};
  VerifyTests t{false, false, false};
  for (const std::string& name : o.tests) {
    t.singlePoint = t.singlePoint || name == "single-point";
    t.sphere = t.sphere || name == "sphere";
    t.length = t.length || name == "length";
  }
  return t;
}

// Plans the cone places first, then the sphere places, then two cone places per gauge position.
// Each gauge position adds a known length whose ends are the indexes of the two plan entries just
// added: with 3 cone places and 2 spheres, the first pair gets 5 and 6.
std::vector<PlacePlan> planOf(const VerifyOptions& o, const VerifyTests& t, ArmRecord& record) {
  std::vector<PlacePlan> plan;
  const auto place = [&](PlaceKind kind, double diameter, int samples, std::string what) {
    plan.push_back({kind, diameter, samples, std::move(what)});
  };
  for (int k = 0; t.singlePoint && k < o.places; ++k)
    place(PlaceKind::cone, 0, o.articulations,
          "rest the tip in the cone socket, socket place " + std::to_string(k + 1) + " of " +
              std::to_string(o.places) +
              " (near, far, high, low: spread them through the reach), and take each sample "
              "in another articulation of the arm");
  for (int k = 0; t.sphere && k < o.spheres; ++k)
    place(PlaceKind::sphere, o.sphereDiameter, o.spherePoints,
          "the reference sphere at place " + std::to_string(k + 1) + " of " +
              std::to_string(o.spheres) +
              ": touch points spread over its upper half (the pole, rings down to the equator)");
  for (int k = 0; t.length && k < o.lengthPositions; ++k) {
    for (const char* end : {"first", "second"})
      place(PlaceKind::cone, 0, o.articulations,
            std::string("the ") + end + " socket of the gauge or ball bar, position " +
                std::to_string(k + 1) + " of " + std::to_string(o.lengthPositions) +
                ", in several articulations");
    const int n = int(plan.size());
    record.lengths.push_back({n - 2, n - 1, o.length});
  }
  return plan;
}

// the live run: the samples taken and recorded; false when nothing can be evaluated
bool measure(const VerifyOptions& o, const VerifyTests& t, ArmRecord& record, std::string& path) {
  // Both checks come before connecting. The diameter and the length default to 0, so not above 0
  // means the option was not given.
  if (t.sphere && !(o.sphereDiameter > 0)) {
    reportError("verify", "the sphere test needs --sphere-diameter (its calibrated diameter, mm)");
    return false;
  }
  if (t.length && !(o.length > 0)) {
    reportError("verify", "the length test needs --length (the gauge's calibrated length, mm)");
    return false;
  }
  stopOnInterrupt();
  ArmSession session;
  if (!connectArm("verify", o.link, session)) return false;
  // The planned lengths are set aside while the samples are taken, and afterwards only those whose
  // second end place was actually recorded go back, so a cancelled run keeps complete pairs only.
  record = recordOf(session);
  const std::vector<PlacePlan> plan = planOf(o, t, record);
  const std::vector<KnownLength> lengths = record.lengths;
  record.lengths.clear();
  const bool done = collectPlaces(session, plan, record);
  armDisconnect(session);
  for (const KnownLength& l : lengths)
    if (l.to < int(record.places.size())) record.lengths.push_back(l);
  // Without --record the file gets a dated name. It is written even after a cancel, so the
  // finished places are kept.
  path = o.record.empty() ? datedRecordName() : o.record;
  if (!writeRecord("verify", path, record)) return false;
  std::printf(
      "\nThe samples are recorded in %s (stelvane verify --from %s runs the tests "
      "again).\n",
      path.c_str(), path.c_str());
  // On a cancel this returns false, so runVerify stops without evaluating, although the samples
  // are already on disk.
  if (!done) reportError("verify", "cancelled; the places finished so far are recorded");
  return done;
}

// No judged figure reads as not judged, whatever failed holds; any failed figure gives FAIL with
// the count.
std::string verdictOf(const VerifyOutcome& v) {
  if (v.judged == 0) return "not judged (no limits given)";
  if (v.failed > 0)
    return "FAIL (" + std::to_string(v.failed) + " of " + std::to_string(v.judged) +
           " figures beyond their limits)";
  return "PASS (" + std::to_string(v.judged) + " figures within their limits)";
}

// Appends to the log, creating it when missing. The stream is checked after the flush, so a file
// that cannot be opened and a write that fails both report.
bool appendLog(const std::string& path, const std::string& entry) {
  std::ofstream log(path, std::ios::app);
  log << entry;
  log.flush();
  if (log) return true;
  reportError("verify", "cannot append to the verification log " + path);
  return false;
}

// A live run and a --from run both evaluate through a replay of the record. The log entry is
// printed and appended before the exit code is chosen. A missing test gives kExitFailed even when
// every judged figure passed; otherwise any failed figure gives kExitFound, and all within limits
// gives 0.
int runVerify(VerifyOptions o) {
  std::string error;
  if (!o.limitsFile.empty()) {
    VerifyLimits file;
    if (!readLimitsFile(o.limitsFile, file, error))
      return reportError("verify", error), kExitFailed;
    // A limit given as an option wins; the file's value is taken only where the option left the
    // limit unset.
    for (auto [mine, theirs] : {std::pair{&o.limits.twoSigma, &file.twoSigma},
                                {&o.limits.deltaMax, &file.deltaMax},
                                {&o.limits.form, &file.form},
                                {&o.limits.size, &file.size},
                                {&o.limits.length, &file.length}})
      if (!*mine) *mine = *theirs;
  }
  const VerifyTests tests = testsOf(o);
  ArmRecord record;
  // The source is the --from path or, after a live run, the path measure wrote the samples to.
  std::string source = o.from;
  if (!o.from.empty()) {
    if (!readRecordFile(o.from, record, error)) return reportError("verify", error), kExitFailed;
  } else if (!measure(o, tests, record, source)) {
    return kExitFailed;
  }
  ArmSession session;
  // A record whose parameter block cannot be replayed stops the command before any test runs.
  if (!replaySession(record, session)) {
    reportError("verify", "the recorded parameter block is not one the digitiser can use");
    return kExitFailed;
  }
  const VerifyOutcome v = evaluateRecord(session, record, tests, o.limits);
  std::string entry = "=== " + utcNow() + "  stelvane verify, samples " + source + "\n";
  entry += std::string("  corrections in force: ") + kTipOffsetFileName + " " +
           (session.tipOffsets.found ? "applied" : "none") + ", " + kArmCorrectionFileName + " " +
           (session.armCorrections.found ? "applied" : "none") + "\n";
  entry += v.text + "Verdict: " + verdictOf(v) + "\n";
  std::printf("\n%s", entry.c_str());
  std::fflush(stdout);
  // A log that cannot be appended fails the command even though the entry has been printed.
  if (!appendLog(o.log, entry)) return kExitFailed;
  if (v.missing > 0) return kExitFailed;
  return v.failed > 0 ? kExitFound : 0;
}

// Each limit option writes straight into a field of the shared options, which the subcommand's
// callback keeps alive. Only positive numbers are accepted.
void addLimit(CLI::App& c, const char* name, std::optional<double>& into, const char* what) {
  c.add_option_function<double>(
       std::string("--limit-") + name, [&into](double v) { into = v; }, what)
      ->check(CLI::PositiveNumber);
}
}  // namespace

void addVerifyCommand(CLI::App& program) {
  // The options live in a shared pointer captured by the callback, so the parser can fill them
  // after this function returns and runVerify reads them when the subcommand runs.
  auto o = std::make_shared<VerifyOptions>();
  CLI::App* c = program.add_subcommand(
      "verify",
      "Is the arm within its accuracy? The single-point articulation test (a cone socket at "
      "several places), the sphere test (a reference sphere) and the length test (a gauge or "
      "ball bar), guided on the console or run again from a recorded session (--from). Each "
      "figure beside its limit, pass or fail, and a dated entry in the verification log.");
  addPortAndBaud(*c, o->link);
  c->add_option("--from", o->from, "run the tests again on a recorded session (no arm needed)");
  c->add_option("--record", o->record,
                "where the live run records its samples (default "
                "arm-session-YYYYMMDD-HHMMSS.txt in the working folder)");
  c->add_option("--test", o->tests, "single-point, sphere or length (repeatable; default all)")
      ->check(CLI::IsMember({"single-point", "sphere", "length"}));
  c->add_option("--places", o->places, "cone socket places for the single-point test")
      ->default_val(3)
      ->check(CLI::Range(1, 50));
  c->add_option("--articulations", o->articulations, "samples at each socket place (at least)")
      ->default_val(10)
      ->check(CLI::Range(2, 1000));
  c->add_option("--spheres", o->spheres, "places of the reference sphere")
      ->default_val(2)
      ->check(CLI::Range(1, 50));
  c->add_option("--sphere-points", o->spherePoints, "points on the sphere at each place (at least)")
      ->default_val(25)
      ->check(CLI::Range(4, 1000));
  // The sphere diameter and the gauge length have no default and stay 0 unless given, which
  // measure takes to mean the option is missing.
  c->add_option("--sphere-diameter", o->sphereDiameter, "the sphere's calibrated diameter, mm")
      ->check(CLI::Range(0.1, 1000.0));
  c->add_option("--length", o->length, "the gauge's or ball bar's calibrated length, mm")
      ->check(CLI::Range(1.0, 5000.0));
  c->add_option("--length-positions", o->lengthPositions, "positions of the gauge")
      ->default_val(1)
      ->check(CLI::Range(1, 50));
  addLimit(*c, "two-sigma", o->limits.twoSigma, "single-point 2 sigma limit, mm");
  addLimit(*c, "delta-max", o->limits.deltaMax, "single-point largest deviation limit, mm");
  addLimit(*c, "form", o->limits.form, "sphere PForm limit, mm");
  addLimit(*c, "size", o->limits.size, "sphere PSize limit (+/-), mm");
  addLimit(*c, "length", o->limits.length, "length error limit (+/-), mm");
  c->add_option("--limits", o->limitsFile,
                "a file of limits, one \"key mm\" a line: two-sigma, delta-max, form, size, "
                "length (an option given wins)");
  c->add_option("--log", o->log, "the verification log appended to")
      ->default_str("arm-verification.log");
  c->callback([o] { finishCommand(runVerify(*o)); });
}
