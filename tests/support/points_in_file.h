#pragma once
// the points a point file holds, -1 when it does not load; header-only, for the tests that
// link the file library themselves
#include <string>

#include "files/raw_file.h"
#include "model/digitizer_application.h"
#include "model/log_message.h"

inline long pointsIn(const std::string& path) {
  setLogSink([](const char*) {});
  DigitizerApplication app;
  Point3 centre;
  const bool loaded = bool(importRaw(app, path, centre));
  setLogSink(nullptr);
  if (!loaded) return -1;
  long n = 0;
  for (const Head& h : app.heads())
    for (const Layer& l : h)
      for (const Fibre& f : l) n += long(f.size());
  return n;
}
