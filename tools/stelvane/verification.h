#pragma once
// the verification tests of the arm evaluated on a record: the single-point articulation
// test (cone places that are no end of a known length), the sphere test and the length
// test (pairs of cone places a known distance apart). each figure is shown beside the
// lab's limit and judged; the whole text also goes to the verification log.
#include <optional>
#include <string>

#include "arm/arm_record.h"

struct VerifyLimits {
  std::optional<double> twoSigma, deltaMax, form, size, length;
};
// "key value" lines (two-sigma, delta-max, form, size, length; mm; '#' comments); false
// with the line and reason
bool readLimitsFile(const std::string& path, VerifyLimits& limits, std::string& error);

struct VerifyTests {
  bool singlePoint = true, sphere = true, length = true;
};

struct VerifyOutcome {
  std::string text;  // the report, a line per figure
  int judged = 0;    // figures with a limit
  int failed = 0;    // of those, beyond it
  int missing = 0;   // tests asked for that the record cannot give
};

// the record's samples through `session` (replaySession: the corrections in force now)
VerifyOutcome evaluateRecord(ArmSession& session, const ArmRecord& record, const VerifyTests& tests,
                             const VerifyLimits& limits);
