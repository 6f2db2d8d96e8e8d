/*
 * Walks the operator through a list of places on the console and collects samples for each. A
 * fresh press of button 1 adds the six encoder counts, each masked for its joint, and a press of
 * button 2 ends the place once it holds the plan's minimum, after which the place goes into the
 * record. The rest stamps names and times in UTC and writes a record's text through
 * SafeFileWriter, which must open and then commit; either failure is reported under the command's
 * name.
 */
#include "tools/stelvane/arm_places.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "files/safe_file_writer.h"
#include "tools/stelvane/arm_link.h"
#include "tools/stelvane/command_line.h"

namespace {
// Each joint's count is its raw encoder value ANDed with that joint's maxCount; for example, 4660
// with 4095 gives 564.
EncoderCounts countsOf(const ArmSession& s) {
  EncoderCounts c;
  for (int i = 0; i < 6; ++i)
    c[std::size_t(i)] = int(unsigned(s.link.encoder[i]) & unsigned(s.link.maxCount[i]));
  return c;
}

// one place: a sample at each fresh press of button 1 until button 2 with enough
bool collectPlace(ArmSession& s, const PlacePlan& plan, RecordedPlace& place) {
  // Starting from the buttons as they are means that a button already held when the place begins
  // does not count as a press.
  int before = s.link.buttons;
  while (!stopRequested()) {
    if (!nextSample(s, 20)) continue;
    const int now = s.link.buttons;
    // Only the buttons that went down since the last sample count: before 1 and now 3 give pressed
    // 2.
    const int pressed = now & ~before;
    before = now;
    if (pressed & 1) {
      place.samples.push_back(countsOf(s));
      std::printf("\r  %3zu taken ", place.samples.size());
      std::fflush(stdout);
    }
    if (!(pressed & 2)) continue;
    if (int(place.samples.size()) >= plan.minSamples) {
      std::printf("\r  %3zu taken: place done.\n", place.samples.size());
      std::fflush(stdout);
      return true;
    }
    std::printf("\r  %3zu taken: at least %d are needed here.\n", place.samples.size(),
                plan.minSamples);
    std::fflush(stdout);
  }
  return false;
}
}  // namespace

bool collectPlaces(ArmSession& s, const std::vector<PlacePlan>& plan, ArmRecord& record) {
  for (std::size_t k = 0; k < plan.size(); ++k) {
    std::printf(
        "\nPlace %zu of %zu: %s\n  Button 1 takes a sample (at least %d), button 2 ends "
        "the place. Ctrl-C stops.\n",
        k + 1, plan.size(), plan[k].what.c_str(), plan[k].minSamples);
    std::fflush(stdout);
    RecordedPlace place;
    place.kind = plan[k].kind;
    place.diameter = plan[k].diameter;
    // A cancelled place is dropped, and the places finished before it stay in the record.
    if (!collectPlace(s, plan[k], place)) return false;
    record.places.push_back(place);
  }
  return true;
}

namespace {
// the time now in UTC, formatted
std::string utcFormatted(const char* format) {
  const std::time_t t = std::time(nullptr);
  std::tm tm;
  gmtime_r(&t, &tm);
  char text[64];
  std::strftime(text, sizeof text, format, &tm);
  return text;
}
}  // namespace

std::string datedRecordName() { return utcFormatted("arm-session-%Y%m%d-%H%M%S.txt"); }

std::string utcNow() { return utcFormatted("%Y-%m-%d %H:%M:%S UTC"); }

bool writeRecord(const std::string& command, const std::string& path, const ArmRecord& record) {
  SafeFileWriter out(path);
  if (!out.open()) {
    reportError(command, "cannot write " + path + ": " + std::strerror(out.error()));
    return false;
  }
  out.text(recordText(record));
  if (!out.commit()) {
    reportError(command, "cannot write " + path + ": " + std::strerror(out.error()));
    return false;
  }
  return true;
}
