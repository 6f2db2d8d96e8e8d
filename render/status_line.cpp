/*
 * Builds the three status-line strings from a StatusLineInput: the editor's position and point
 * counts, the arm's link state, and the save state. buildStatusLine calls one helper per row and
 * copies the two warning flags beside them; armText sets armTrouble through its reference
 * parameter. Clock times are shown in local time, and the arm's steady-clock `since` becomes a
 * wall time by subtracting its age from wallNow.
 */
#include "render/status_line.h"

#include <cstdio>

#include "model/edit/muscle_editor.h"
#include "model/fibre_measures.h"

namespace {
std::string clockTime(std::time_t t) {
  std::tm local{};
  // The reentrant form fills `local` itself rather than returning a shared buffer.
  localtime_r(&t, &local);
  char text[16];
  // Two digits per field, so 9:05:03 prints as "09:05:03"; the 16-byte buffer holds those eight
  // characters and the terminator.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::string portAndRate(const ArmStatus& arm) {
  // the link has widened short forms (19 is 19200): this is what the line runs at
  return "COM" + std::to_string(arm.port) + ", " + std::to_string(arm.baud) + " baud";
}

// Singular only for exactly one: count(1, ...) gives "1 point", while 0 and 2 give "0 points" and
// "2 points".
std::string count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string workText(const MuscleEditor& editor) {
  const Muscle& muscle = editor.muscle();
  const unsigned heads = editor.headCount();
  // Returning here keeps muscle.heads[h] below from being indexed when there are no heads.
  if (heads == 0) return "No head yet";
  // The total covers every head, layer and fibre, not only the current one.
  std::size_t musclePoints = 0;
  for (const Head& head : muscle.heads)
    for (const Layer& layer : head.layers)
      for (const Fibre& fibre : layer.fibres) musclePoints += fibre.size();
  const unsigned h = editor.currentHead(), l = editor.currentLayer(), f = editor.currentFibre();
  const unsigned layers = editor.layerCount(h), fibres = editor.fibreCount(h, l);
  // Indices are shown from one, so head index 0 of 2 reads "Head 1/2".
  std::string text =
      "Head " + std::to_string(h + 1) + "/" + std::to_string(heads) + " " + muscle.heads[h].name;
  // The layer and fibre parts appear only when the current index is below its count, so a head
  // without layers ends after its name.
  if (l < layers) {
    text += "   Layer " + std::to_string(l + 1) + "/" + std::to_string(layers);
    if (f < fibres) {
      const Fibre& fibre = muscle.heads[h].layers[l].fibres[f];
      char mm[32];
      // One decimal place, so a length of 12.34 shows as "12.3 mm".
      std::snprintf(mm, sizeof mm, "%.1f mm", fibreLength(fibre));
      text += "   Fibre " + std::to_string(f + 1) + "/" + std::to_string(fibres) + ": " +
              count(fibre.size(), "point", "points") + ", " + mm;
    }
  }
  return text + "   Muscle: " + count(musclePoints, "point", "points");
}

std::string armText(const StatusLineInput& in, bool& trouble) {
  const ArmStatus& arm = in.arm;
  // Every state except connected is trouble, including connecting.
  trouble = arm.state != ArmStatus::State::connected;
  switch (arm.state) {
    case ArmStatus::State::connected:
      // damage on the line costs no work, but a line that keeps dropping packets wants a look
      return "Arm: " + portAndRate(arm) +
             (arm.droppedPackets == 0
                  ? ""
                  : ", " + count(arm.droppedPackets, "damaged packet", "damaged packets") +
                        " dropped");
    case ArmStatus::State::notAnswering: {
      // The state's age in whole seconds is subtracted from wallNow: at 10:31:40, a `since` 38 s
      // back gives "10:31:02".
      const auto ago = std::chrono::duration_cast<std::chrono::seconds>(in.now - arm.since);
      return "Arm: not answering since " + clockTime(in.wallNow - std::time_t(ago.count())) + " (" +
             portAndRate(arm) + ")";
    }
    case ArmStatus::State::connecting: return "Arm: connecting to " + portAndRate(arm);
    case ArmStatus::State::noArm: break;
  }
  // noArm comes here: port 0 gives just "Arm: none", any other port names the port and rate.
  return arm.port == 0 ? "Arm: none" : "Arm: none found on " + portAndRate(arm) + ", still looking";
}

std::string saveText(const SaveStatus& save, bool unsaved) {
  // A failing save outranks everything else, and the reason is appended only when it is not empty.
  if (save.failing)
    return "NOT SAVED: " + save.failedPath + (save.reason.empty() ? "" : ": " + save.reason);
  // An empty lastPath means nothing has been saved yet.
  if (save.lastPath.empty()) return unsaved ? "Unsaved changes, not saved yet" : "Not saved yet";
  const std::string last = save.lastPath + " at " + clockTime(save.lastTime);
  return unsaved ? "Unsaved changes since " + last : "Saved " + last;
}
}  // namespace

StatusLine buildStatusLine(const StatusLineInput& in) {
  StatusLine out;
  // A null editor gives "No muscle" and no position.
  out.work = in.editor ? workText(*in.editor) : std::string("No muscle");
  out.arm = armText(in, out.armTrouble);
  out.save = saveText(in.save, in.unsaved);
  out.saveFailing = in.save.failing;
  return out;
}
