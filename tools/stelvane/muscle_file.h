#pragma once
// a point file read by the digitiser's own reader, so the rules for short or damaged files
// are the same here as in the window.
#include <string>

#include "model/muscle/muscle.h"
#include "model/printable_text.h"  // printableName

struct MuscleFile {
  std::string path;
  Muscle muscle;
  Point3 viewCentre;
  bool endedEarly = false;  // the file ends before its counts say; the muscle holds what it read
  long refusedLine = 0;     // the reader refused the file for what this line holds (0: not so)
  bool notFinite = false;   // ... because it holds a number that is not finite
};

// false, with the reason, when the file cannot be read at all
bool readMuscleFile(const std::string& path, MuscleFile& file, std::string& reason);

// the head's name so, or "head N" when it has none
std::string headLabel(const Muscle& muscle, unsigned head);
std::string headLabel(const std::string& name, unsigned head);
// the head where the report names it: "head 2 (deep)", "head 2 (head 2)" when unnamed
std::string headPlace(const Muscle& muscle, unsigned head);
std::string headPlace(const std::string& name, unsigned head);
std::string muscleLabel(const Muscle& muscle);

// the columns a text takes on a terminal: its UTF-8 characters
std::size_t textWidth(const std::string& text);
