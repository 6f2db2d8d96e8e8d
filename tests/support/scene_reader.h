#pragma once
// reads a scene file back the way the animation package's parser would take its commands:
// statements end with ";", strings are in double quotes with backslash escapes, a curve's
// data runs to its own ";" line. anything else is a syntax error.
#include <string>
#include <vector>

struct SceneNode {
  std::string type;    // "transform" or "nurbsCurve"
  std::string name;    // unescaped
  std::string parent;  // unescaped, "" for the muscle node
};

struct SceneRead {
  bool ok = false;
  std::string error;  // the first syntax error, with its line
  std::vector<SceneNode> nodes;
};

SceneRead readScene(const std::string& text);
