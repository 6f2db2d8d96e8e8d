#pragma once
// the points a point file holds, -1 when it does not load; header-only, for the tests that
// link the file library themselves
#include <string>

#include "files/raw_file.h"
#include "model/log_message.h"

inline long pointsIn(const std::string& path) {
  setLogSink([](const char*) {});
  Muscle muscle;
  Point3 centre;
  const bool loaded = bool(importRaw(path, muscle, centre));
  setLogSink(nullptr);
  if (!loaded) return -1;
  long n = 0;
  for (const Head& h : muscle.heads)
    for (const Layer& l : h.layers)
      for (const Fibre& f : l.fibres) n += long(f.size());
  return n;
}
