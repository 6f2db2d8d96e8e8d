#pragma once
// a point file read by the digitiser's own reader, so the rules for short or damaged files
// are the same here as in the window.
#include <memory>
#include <string>

#include "model/digitizer_application.h"

struct MuscleFile {
  std::string path;
  std::unique_ptr<DigitizerApplication> model;
  Point3 viewCentre;
  bool endedEarly = false;  // the file ends before its counts say; the model holds what it read
  long refusedLine = 0;     // the reader refused the file for what this line holds (0: not so)
};

// false, with the reason, when the file cannot be read at all
bool readMuscleFile(const std::string& path, MuscleFile& file, std::string& reason);

// the head's name as stored, or "head N" when it has none
std::string headLabel(const DigitizerApplication& model, unsigned head);
