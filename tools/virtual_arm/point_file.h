#pragma once
// a small reader of point files (.raw) for the trace command: view centre, muscle name,
// then heads > layers (fibre count, three reference points) > fibres > points, one
// value per line. strict: anything but a complete, well-formed file is refused.
#include <string>
#include <vector>

#include "model/muscle/muscle.h"

struct TraceLayer {
  ReferencePoints reference;
  std::vector<Fibre> fibres;
};

struct TraceHead {
  std::string name;
  std::vector<TraceLayer> layers;
};

struct TraceMuscle {
  std::string name;
  std::vector<TraceHead> heads;
};

// false with a message naming the line when the text is not a complete point file
bool parsePointFile(const std::string& text, TraceMuscle& out, std::string& error);
bool readPointFile(const std::string& path, TraceMuscle& out, std::string& error);
