/*
 * Picks the line of action a file is measured against. Options that already carry an --axis come
 * back untouched. Otherwise storedLineOfAction looks for the file's own line in options.space. A
 * line it finds becomes the axis of a copy, and its coordinates are written to standard error so
 * the run says which axis it used.
 */
#include "tools/stelvane/stored_axis.h"

#include <cstdio>

#include "model/landmark_axis.h"
#include "tools/stelvane/command_line.h"

ArchitectureOptions optionsForFile(const ArchitectureOptions& options, const MuscleFile& file) {
  if (options.hasAxis) return options;
  ArchitectureOptions own = options;
  LineOfAction line;
  switch (storedLineOfAction(file.muscle, options.space, line)) {
    case StoredAxis::none: break;
    // Here the options come back without an axis; only the message tells that the layers' frames
    // differ.
    case StoredAxis::otherFrames:
      reportError(file.path,
                  "its stored line of action is not used: its layers sit in different frames "
                  "(--space arm uses it)");
      break;
    // A found line is copied in along with hasAxis, so later code treats it exactly like one given
    // by --axis.
    case StoredAxis::found: {
      own.hasAxis = true;
      own.axis = line;
      char text[256];
      std::snprintf(text, sizeof text,
                    "no --axis: the line of action is the stored one, origin (%.3f %.3f %.3f) "
                    "to insertion (%.3f %.3f %.3f), in the space of --space",
                    line.from.x, line.from.y, line.from.z, line.to.x, line.to.y, line.to.z);
      reportError(file.path, text);
      break;
    }
  }
  return own;
}
