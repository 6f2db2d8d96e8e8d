/*
 * Evaluates the arm's three verification tests on a recorded session and writes one report. Each
 * test turns the record's places into stylus tips through the session, works out its figures and
 * appends its lines to one VerifyOutcome. figure() is where a figure meets its limit and is
 * counted as judged and maybe failed, and a test that finds nothing to evaluate raises missing.
 * evaluateRecord runs the chosen tests in the fixed order single point, sphere, length, so the
 * report always follows that order. readLimitsFile fills the limits from "key value" lines and
 * stops at the first bad line.
 */
#include "tools/stelvane/verification.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "arm/accuracy_figures.h"
#include "arm/settings_file.h"
#include "model/formatted_text.h"

namespace {
// the procedures' minimums: below them the figures are shown, marked as short
constexpr int kMinConePlaces = 3, kMinArticulations = 10, kMinSpheres = 2, kMinSpherePoints = 25;

// "  name  value mm  limit L  pass|FAIL", judged when a limit is given; `size` compares
// the value's size with the limit
void figure(VerifyOutcome& o, const char* name, double value, const std::optional<double>& limit,
            bool signedValue = false) {
  // The value is written before the limit is looked at, so a figure without a limit still shows
  // its number.
  o.text += formatText("    %-12s %9.4f mm", name, value);
  if (!limit) {
    o.text += "   no limit given\n";
    return;
  }
  // With signedValue the size of the value is judged: an error of -0.03 against a limit of 0.02
  // fails and one of 0.015 passes. A value exactly at the limit passes.
  const bool pass = (signedValue ? std::fabs(value) : value) <= *limit;
  ++o.judged;
  if (!pass) ++o.failed;
  o.text += formatText("   limit %s%.4f   %s\n", signedValue ? "+/-" : "", *limit,
                       pass ? "pass" : "FAIL");
}

// Every sample's encoder counts go through tipOfCounts with this session, so the tips carry
// whatever corrections the session holds.
std::vector<Point3d> tipsOf(ArmSession& s, const RecordedPlace& place) {
  std::vector<Point3d> tips;
  for (const EncoderCounts& c : place.samples) tips.push_back(tipOfCounts(s, c));
  return tips;
}

// Marks each place that is an end of a known length, so the single-point test can skip it. The
// from and to of each length are used directly as indexes into r.places.
std::vector<bool> lengthEnds(const ArmRecord& r) {
  std::vector<bool> end(r.places.size(), false);
  for (const KnownLength& l : r.lengths) end[std::size_t(l.from)] = end[std::size_t(l.to)] = true;
  return end;
}

// Judges each cone place on its own, then all of them together.
void singlePoint(VerifyOutcome& o, ArmSession& s, const ArmRecord& r, const VerifyLimits& lim) {
  const std::vector<bool> ends = lengthEnds(r);
  std::vector<std::vector<Point3d>> places;
  o.text += "Single-point articulation test\n";
  bool shortData = false;
  for (std::size_t k = 0; k < r.places.size(); ++k) {
    // Only cone places that are no end of a length count, so a record of length places alone gives
    // this test n/a.
    if (r.places[k].kind != PlaceKind::cone || ends[k]) continue;
    places.push_back(tipsOf(s, r.places[k]));
    const SinglePointFigures f = singlePointFigures(places.back());
    // Too few articulations only adds the note at the end; the figures are still shown and judged.
    shortData = shortData || f.n < kMinArticulations;
    o.text += formatText("  place %zu: %d articulations, mean point %.3f %.3f %.3f\n", k + 1, f.n,
                         f.mean[0], f.mean[1], f.mean[2]);
    figure(o, "2 sigma", f.twoSigma, lim.twoSigma);
    figure(o, "delta max", f.deltaMax, lim.deltaMax);
  }
  if (places.empty()) {
    o.text += "  n/a: the record holds no cone place for it\n";
    ++o.missing;
    return;
  }
  // The overall 2 sigma comes from all places' tips pooled, while the overall delta max is the
  // largest of each place's own delta max, worked out again per place.
  const SinglePointFigures all = pooledSinglePoint(places);
  double dmax = 0;
  for (const auto& p : places) dmax = std::max(dmax, singlePointFigures(p).deltaMax);
  o.text += formatText("  overall: %zu places, %d articulations\n", places.size(), all.n);
  figure(o, "2 sigma", all.twoSigma, lim.twoSigma);
  figure(o, "delta max", dmax, lim.deltaMax);
  // Too few places or articulations never fails the test; it only adds this note.
  if (shortData || int(places.size()) < kMinConePlaces)
    o.text += formatText("  note: the test asks for %d places of at least %d articulations\n",
                         kMinConePlaces, kMinArticulations);
}

void sphere(VerifyOutcome& o, ArmSession& s, const ArmRecord& r, const VerifyLimits& lim) {
  o.text += "Sphere test\n";
  int spheres = 0;
  bool shortData = false;
  for (std::size_t k = 0; k < r.places.size(); ++k) {
    if (r.places[k].kind != PlaceKind::sphere) continue;
    ++spheres;
    const auto tips = tipsOf(s, r.places[k]);
    shortData = shortData || int(tips.size()) < kMinSpherePoints;
    // A place whose fit fails counts as missing once and gets no judged figures, but the remaining
    // spheres are still evaluated.
    const SphereFit f = fitSphere(tips);
    if (!f.fitted) {
      o.text +=
          formatText("  place %zu: %zu points: n/a: %s\n", k + 1, tips.size(), f.reason.c_str());
      ++o.missing;
      continue;
    }
    o.text += formatText(
        "  place %zu: %zu points, centre %.3f %.3f %.3f, diameter %.4f (calibrated %.4f)\n", k + 1,
        tips.size(), f.centre[0], f.centre[1], f.centre[2], f.diameter, r.places[k].diameter);
    figure(o, "PForm", f.form, lim.form);
    // PSize is the fitted diameter less the calibrated one stored with the place, judged as +/-:
    // fitted 25.403 against calibrated 25.400 gives +0.003.
    figure(o, "PSize", f.diameter - r.places[k].diameter, lim.size, true);
  }
  if (spheres == 0) {
    o.text += "  n/a: the record holds no sphere\n";
    ++o.missing;
  } else if (shortData || spheres < kMinSpheres) {
    o.text += formatText("  note: the test asks for %d places of %d points\n", kMinSpheres,
                         kMinSpherePoints);
  }
}

void lengthTest(VerifyOutcome& o, ArmSession& s, const ArmRecord& r, const VerifyLimits& lim) {
  o.text += "Length test\n";
  std::vector<double> errors;
  for (const KnownLength& l : r.lengths) {
    const auto a = singlePointFigures(tipsOf(s, r.places[std::size_t(l.from)]));
    const auto b = singlePointFigures(tipsOf(s, r.places[std::size_t(l.to)]));
    // A pair with an end that holds no samples is skipped without a line; when every pair is
    // skipped the test reports n/a.
    if (a.n == 0 || b.n == 0) continue;
    const double measured = distanceBetween(a.mean, b.mean);
    // The error is signed: measured 300.012 against a known 300.000 gives +0.012.
    errors.push_back(measured - l.mm);
    o.text += formatText("  places %d-%d: known %.4f, measured %.4f\n", l.from + 1, l.to + 1, l.mm,
                         measured);
    figure(o, "error", errors.back(), lim.length, true);
  }
  if (errors.empty()) {
    o.text += "  n/a: the record holds no known length\n";
    ++o.missing;
    return;
  }
  // Each length was already judged above, and the largest error is judged again here, so it adds
  // one more to judged. The 2 RMS figure is shown but never judged.
  const LengthFigures f = lengthFigures(errors);
  o.text += formatText("  overall: %d lengths\n", f.n);
  figure(o, "largest", f.largest, lim.length, true);
  o.text += formatText("    %-12s %9.4f mm\n", "2 RMS", f.twoRms);
}
}  // namespace

bool readLimitsFile(const std::string& path, VerifyLimits& limits, std::string& error) {
  std::string text, refused;
  // A file the reader refuses or cannot open fails the whole read; an empty refusal reason is
  // reported as a missing file.
  if (!readSettingsFile(path.c_str(), 64 * 1024, text, refused)) {
    error = path + ": " + (refused.empty() ? "no such file" : refused);
    return false;
  }
  std::istringstream lines(text);
  std::string line;
  // n counts every line from 1, blank and comment lines too, so the reported line number matches
  // the file.
  for (int n = 1; std::getline(lines, line); ++n) {
    std::istringstream in(line);
    std::string key;
    double v = 0;
    // Blank lines and lines whose first word starts with '#' are skipped. Words after the value
    // are ignored, and a key given twice keeps its later value.
    if (!(in >> key) || key[0] == '#') continue;
    std::optional<double>* field = key == "two-sigma"   ? &limits.twoSigma
                                   : key == "delta-max" ? &limits.deltaMax
                                   : key == "form"      ? &limits.form
                                   : key == "size"      ? &limits.size
                                   : key == "length"    ? &limits.length
                                                        : nullptr;
    if (!field) {
      error = path + ": line " + std::to_string(n) + ": unknown limit \"" + key +
              "\" (two-sigma, delta-max, form, size, length)";
      return false;
    }
    // Zero, negative, infinite or missing values are refused. Keys the file never names keep
    // whatever the caller's limits already held.
    if (!(in >> v) || !std::isfinite(v) || v <= 0) {
      error = path + ": line " + std::to_string(n) + ": a limit is a positive number of mm";
      return false;
    }
    *field = v;
  }
  return true;
}

VerifyOutcome evaluateRecord(ArmSession& s, const ArmRecord& r, const VerifyTests& tests,
                             const VerifyLimits& limits) {
  VerifyOutcome o;
  if (tests.singlePoint) singlePoint(o, s, r, limits);
  if (tests.sphere) sphere(o, s, r, limits);
  if (tests.length) lengthTest(o, s, r, limits);
  return o;
}
