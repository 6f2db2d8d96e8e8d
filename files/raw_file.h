#pragma once
// point files (".raw"): the whole model as one value per line, the recovery files'
// format. the writer and the reader print nothing; the shell reports their results.
#include <ctime>
#include <string>

#include "model/muscle/muscle.h"

// what a save did: the file it wrote (or could not), why not, and where an earlier
// session's file of the same name was kept first
struct RawSaveResult {
  bool ok = false;
  std::string path;         // the file written (or not)
  int error = 0;            // errno of the failure when not ok
  std::string keptEarlier;  // an earlier session's file renamed aside first, else ""
  explicit operator bool() const { return ok; }
};

// writes the model and the view centre to fileName (a bare name) in the muscle folder,
// creating the folder first. a file of that name that is not the one this process last
// wrote there (an earlier session's, or one another session saved over it since) is first
// given a second name that carries its modification time, never overwritten.
// not ok when the file cannot be written completely; the previous file of that name is
// then left as it was.
RawSaveResult exportRaw(const Muscle& muscle, const std::string& fileName,
                        const Point3& viewCentre);

// the same into a file the operator names (relative to the working directory), when the
// muscle folder cannot take it: the folder must exist. a file already there that this
// process did not write is kept under a second name first, as above.
RawSaveResult saveRawAs(const Muscle& muscle, const std::string& path, const Point3& viewCentre);

// the name an earlier session's file is kept under: "recover1.raw" written at
// 2026-12-12 14:03:55 local time becomes "recover1 2026-12-12 14-03-55.raw"
std::string earlierSessionName(const std::string& fileName, std::time_t modified);

enum class RawLoadOutcome {
  loaded,      // the whole structure the file announces
  endedEarly,  // the file ends before its counts say; the model holds what was read
  refused,     // not a point file, or not one that can be loaded; nothing was changed
};

// the reason a file is refused for a number that is not finite: a fault of its values, not
// of its form, which the companion reports as a finding
constexpr const char* kNotFiniteReason = "a number that is not finite";

struct RawLoadResult {
  RawLoadOutcome outcome = RawLoadOutcome::refused;
  std::string reason;  // what was found, for endedEarly and refused ("" when loaded)
  long line = 0;       // 1-based line of the finding; 0 when it is about the whole file
  // the landmark file beside it could not be read (why; "" when it was, or there is none):
  // the muscle is loaded without landmarks
  std::string landmarks{};
  explicit operator bool() const { return outcome != RawLoadOutcome::refused; }
};

// replaces the muscle and the view centre with what the file at path holds (path taken
// unchanged, relative to the working directory). lines are read with the rules of a
// 500-character line buffer and numbers as atof and atoi read them; a file that ends
// before the structure it announces keeps the model read up to its end (endedEarly).
// the muscle is built as the digitiser would have traced it: its last head, layer and fibre
// are where tracing goes on. refused, with the muscle and the view centre as they were: a file that
// cannot be opened or read, anything but a regular file, an empty file, a line without a number
// where one belongs, a number that is not finite, a file that ends within its first five lines, and
// a file whose structure would take more memory than kLoadBytesPerFileByte times its size
// (plus kLoadSlackBytes).
RawLoadResult importRaw(const std::string& path, Muscle& muscle, Point3& viewCentre);

constexpr std::size_t kLoadBytesPerFileByte = 32;
constexpr std::size_t kLoadSlackBytes = 1 << 20;
