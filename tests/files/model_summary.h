#pragma once
// the file tests' one-line picture of a model.
#include <string>

#include "model/digitizer_application.h"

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
