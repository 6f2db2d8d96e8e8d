// stelvane check FILE...: what a careful operator wants to know before trusting a file, one
// line per finding with its head, layer and fibre. exit 0 when nothing is found, 1 when
// something is, 2 when a file cannot be read.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "model/reference_frame.h"
#include "model/units.h"
#include "tools/stelvane/check_findings.h"
#include "tools/stelvane/command_line.h"
#include "tools/stelvane/commands.h"
#include "tools/stelvane/line_place.h"
#include "tools/stelvane/muscle_file.h"
#include "tools/stelvane/number_range.h"

namespace {
// a stray segment is judged against at least this many others
constexpr std::size_t kOtherSegmentsForStray = 2;

// strayFactor is the multiple of a fibre's median segment beyond which a segment is reported;
// --stray-factor sets it.
struct CheckOptions {
  std::vector<std::string> files;
  double strayFactor = 5;
};

bool finite(Point3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Counts the findings for one file and either prints each at once as "path: where: what" or keeps
// it as "where: what" in the given list; an empty where drops its separator. It holds a reference
// to the file, so it must not outlive it.
class Findings {
 public:
  // printed as they come, or kept in `kept` (the report shows them)
  explicit Findings(const MuscleFile& file, std::vector<std::string>* kept = nullptr)
      : file_(file), kept_(kept) {}
  void add(const std::string& where, const std::string& what) {
    if (kept_)
      kept_->push_back(where + (where.empty() ? "" : ": ") + what);
    else
      std::printf("%s: %s%s%s\n", file_.path.c_str(), where.c_str(), where.empty() ? "" : ": ",
                  what.c_str());
    ++count_;
  }
  // Heads, layers and fibres are indexed from 0 here but numbered from 1 in the text; the head's
  // words come from headPlace.
  std::string layer(unsigned h, unsigned l) const {
    return headPlace(file_.muscle, h) + ", layer " + std::to_string(l + 1);
  }
  std::string fibre(unsigned h, unsigned l, unsigned f) const {
    return layer(h, l) + ", fibre " + std::to_string(f + 1);
  }
  std::size_t count() const { return count_; }

 private:
  const MuscleFile& file_;
  std::vector<std::string>* kept_;
  std::size_t count_ = 0;
};

std::string millimetres(double v) {
  char s[64];
  std::snprintf(s, sizeof s, "%.3f mm", v);
  return s;
}

// a segment much longer than the fibre's others: judged against the median of the others
// that have a length, so one long segment cannot hide itself by raising the measure
void checkStraySegments(Findings& findings, const std::string& where, const Fibre& fibre,
                        double factor) {
  // Segment k runs from point k+1 to point k+2 in the text's numbering; an empty or one-point
  // fibre gives no segments.
  std::vector<double> segments;
  for (std::size_t k = 1; k < fibre.size(); ++k)
    segments.push_back(length(fibre[k] - fibre[k - 1]));
  for (std::size_t k = 0; k < segments.size(); ++k) {
    // Zero-length segments are left out so that a double press cannot pull the median to 0, which
    // also keeps the ratio below from dividing by 0.
    std::vector<double> others;
    for (std::size_t j = 0; j < segments.size(); ++j)
      if (j != k && segments[j] > 0) others.push_back(segments[j]);
    // With fewer than two non-zero others, nothing more is judged: a fibre of two segments, or of
    // three with one of zero length, is never reported here.
    if (others.size() < kOtherSegmentsForStray) return;
    // nth_element puts the middle value at size/2, which is the upper of the two middles for an
    // even count. For segments of 2, 2, 3 and 20 mm, the last one's others give a median of 2, and
    // 20 > 5 × 2, so it is reported at 10.0 times.
    std::nth_element(others.begin(), others.begin() + long(others.size() / 2), others.end());
    const double median = others[others.size() / 2];
    if (segments[k] > factor * median) {
      char ratio[64];
      std::snprintf(ratio, sizeof ratio, "%.1f", segments[k] / median);
      findings.add(where, "the segment from point " + std::to_string(k + 1) + " to " +
                              std::to_string(k + 2) + " is " + millimetres(segments[k]) + ", " +
                              ratio + " times the others' median " + millimetres(median) +
                              " (a stray press?)");
    }
  }
}

void checkFibre(Findings& findings, const std::string& where, const Fibre& fibre,
                double strayFactor) {
  if (fibre.size() == 1) findings.add(where, "a fibre of one point");
  bool allFinite = true;
  for (std::size_t k = 0; k < fibre.size(); ++k)
    if (!finite(fibre[k])) {
      findings.add(where, "point " + std::to_string(k + 1) + " holds a number that is not finite");
      allFinite = false;
    }
  // A fibre with a non-finite point would give non-finite segment lengths, so the repeat and stray
  // checks are skipped for it.
  if (!allFinite) return;
  for (std::size_t k = 1; k < fibre.size(); ++k)
    if (fibre[k] == fibre[k - 1])
      findings.add(where, "points " + std::to_string(k) + " and " + std::to_string(k + 1) +
                              " are the same point (a double press?)");
  checkStraySegments(findings, where, fibre, strayFactor);
}

// Returns the number of findings. With kept null they are printed as found and a clean file gets
// its own "nothing found" line; otherwise nothing is printed.
std::size_t checkFile(const MuscleFile& file, double strayFactor,
                      std::vector<std::string>* kept = nullptr) {
  Findings findings(file, kept);
  if (!finite(file.viewCentre)) findings.add("", "the view centre is not a finite point");
  const std::vector<Head>& heads = file.muscle.heads;
  for (unsigned h = 0; h < heads.size(); ++h)
    for (unsigned l = 0; l < heads[h].layers.size(); ++l) {
      const Layer& layer = heads[h].layers[l];
      const ReferencePoints& r = layer.frame;
      // A non-finite reference point is reported in place of the degeneracy test, which that point
      // would make meaningless.
      if (!finite(r[0]) || !finite(r[1]) || !finite(r[2]))
        findings.add(findings.layer(h, l), "a reference point holds a number that is not finite");
      else if (isDegenerateFrame(r, kTouchToleranceMm))
        findings.add(findings.layer(h, l),
                     "the reference points are degenerate (point 1 within 1 mm of point 2, or "
                     "point 3 within 1 mm of their line): the layer has no frame of its own");
      for (unsigned f = 0; f < layer.fibres.size(); ++f)
        checkFibre(findings, findings.fibre(h, l, f), layer.fibres[f], strayFactor);
    }
  // The finding is placed after the last fibre read; with no head read, it has no place.
  if (file.endedEarly) {
    std::string where;
    if (!heads.empty()) {
      const unsigned h = unsigned(heads.size() - 1);
      const unsigned l = unsigned(heads[h].layers.size() - 1);
      where = "after " + findings.fibre(h, l, unsigned(heads[h].layers[l].fibres.size() - 1));
    }
    findings.add(where, "the file ends before its counts say");
  }
  if (findings.count() == 0 && !kept) std::printf("%s: nothing found\n", file.path.c_str());
  return findings.count();
}

// Every file is checked even after one fails. A failure sets 2, and a finding sets 1 only while
// the status is still 0, so a 2 outlasts any later findings.
int runCheck(const CheckOptions& options) {
  int status = 0;
  for (const std::string& path : options.files) {
    MuscleFile file;
    std::string reason;
    if (!readMuscleFile(path, file, reason)) {
      // a number that is not finite is a finding about a point file, with its place;
      // anything else the reader refuses (text, binary) is no point file at all
      if (file.notFinite) {
        // with the head, layer and fibre it belongs to, before the line
        const std::string place = placeOfLine(path, file.refusedLine);
        // Printed like the other findings, with ", " before the reason only when a place was
        // found.
        std::printf("%s: %s%s%s\n", path.c_str(), place.c_str(), place.empty() ? "" : ", ",
                    reason.c_str());
        if (status == 0) status = kExitFound;
        continue;
      }
      // Findings already printed to standard output are flushed before the error goes to standard
      // error, so the lines keep their order when both reach one terminal.
      std::fflush(stdout);
      reportError(path, reason);
      status = kExitFailed;
      continue;
    }
    if (checkFile(file, options.strayFactor) > 0 && status == 0) status = kExitFound;
  }
  std::fflush(stdout);
  return status;
}
}  // namespace

// Collects the same findings as the command, with the default stray factor, without printing
// anything.
std::vector<std::string> checkFindings(const MuscleFile& file) {
  std::vector<std::string> kept;
  checkFile(file, CheckOptions().strayFactor, &kept);
  return kept;
}

void addCheckCommand(CLI::App& program) {
  auto options = std::make_shared<CheckOptions>();
  CLI::App* command = program.add_subcommand(
      "check", "what to know before trusting a file; exit 1 when something is found");
  command->footer(wrapText(
      "Reports what to know before trusting a file, one line per finding: the file ends "
      "before its counts say, numbers that are not finite, fibres of one point, the same "
      "point twice in a row, a segment much longer than the fibre's others, degenerate "
      "reference points. Exit 0: nothing found; 1: something found; 2: a file cannot be read."));
  command->add_option("FILE", options->files, "point files (.raw)")->required();
  command
      ->add_option("--stray-factor", options->strayFactor,
                   "a segment longer than this many times the median of the fibre's other "
                   "segments is reported (fibres of at least three segments)")
      ->check(numberRange(1, 1e9, ""))
      ->option_text("F (default 5)");
  command->callback([options] { finishCommand(runCheck(*options)); });
}
