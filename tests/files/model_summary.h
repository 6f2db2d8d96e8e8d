#pragma once
// the file tests' one-line picture of a model.
#include <string>

#include "model/edit/muscle_editor.h"
#include "model/muscle/muscle.h"

// "muscle|head:2,0;0|head2:1": per head its name and per layer the point counts of its
// fibres
inline std::string summary(const Muscle& m) {
  std::string s = m.name;
  for (const Head& head : m.heads) {
    s += "|" + head.name + ":";
    for (unsigned l = 0; l < head.layers.size(); ++l) {
      if (l) s += ";";
      for (unsigned f = 0; f < head.layers[l].fibres.size(); ++f)
        s += (f ? "," : "") + std::to_string(head.layers[l].fibres[f].size());
    }
  }
  return s;
}

// the same then " @h,l,f": the editor's selection
inline std::string summary(const MuscleEditor& editor) {
  std::string s = summary(editor.muscle());
  if (editor.headCount())
    s += " @" + std::to_string(editor.currentHead()) + "," + std::to_string(editor.currentLayer()) +
         "," + std::to_string(editor.currentFibre());
  return s;
}

// a muscle as the window shows it once loaded: taken by an editor, which selects where
// tracing goes on
inline std::string shown(const Muscle& m) {
  MuscleEditor editor;
  editor.takeMuscle(m);
  return summary(editor);
}
