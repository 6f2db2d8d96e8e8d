#pragma once
// helpers for the file tests: a one-line picture of a model, and a log capture.
#include <string>

#include "model/digitizer_application.h"
#include "model/log_message.h"

// "muscle|head:2,0;0|head2:1 @h,l,f": per head its name and per layer the point counts of
// its fibres, then the selection
inline std::string summary(const DigitizerApplication& app) {
  std::string s = app.muscleName();
  for (unsigned h = 0; h < app.headCount(); ++h) {
    s += "|" + app.headNames()[h] + ":";
    for (unsigned l = 0; l < app.layerCount(h); ++l) {
      if (l) s += ";";
      for (unsigned f = 0; f < app.fibreCount(h, l); ++f)
        s += (f ? "," : "") + std::to_string(app.heads()[h][l][f].size());
    }
  }
  if (app.headCount())
    s += " @" + std::to_string(app.currentHead()) + "," + std::to_string(app.currentLayer()) + "," +
         std::to_string(app.currentFibre());
  return s;
}

// collects everything logged while it lives
class LogCapture {
 public:
  LogCapture() {
    text().clear();
    setLogSink([](const char* t) { text() += t; });
  }
  ~LogCapture() { setLogSink(nullptr); }
  const std::string& str() const { return text(); }

 private:
  static std::string& text() {
    static std::string s;
    return s;
  }
};
