#pragma once
// what the 3-D scene draws, worked out without GL: the fibres as runs of points with
// their colours, and where the stylus marks go. scene_gl.cpp draws it.
#include <cstddef>
#include <vector>

#include "model/muscle/point3.h"

class MuscleEditor;

struct Rgb {
  float r, g, b;
};
inline bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// how a fibre relates to the current fibre; picks its pair of colours
enum class FibreRole { currentFibre = 0, currentLayer = 1, currentHead = 2, otherHead = 3 };
Rgb pointColour(FibreRole role);
Rgb segmentColour(FibreRole role);

// one visible fibre: its points (as stored, in the model's memory) and its role.
// drawn as a point at every vertex and a segment between consecutive vertices.
struct FibreRun {
  const Point3* points;
  std::size_t count;
  FibreRole role;
  unsigned head, layer, fibre;  // where it sits in the model
};

// every visible fibre with at least one point, in drawing order (head, layer, fibre).
// a head whose flag is cleared shows only its last layer.
std::vector<FibreRun> visibleFibres(const MuscleEditor& editor);

// the stylus marks of one frame
struct StylusMarks {
  Point3 tip;          // in the current layer's frame, or raw during reference entry
  bool hasGuide;       // the current fibre has a point to join the tip to
  Point3 guideEnd;     // that fibre's last point
  Point3 groundPoint;  // (tip.x, centre.y, tip.z): the foot of the marker
};
// tip: the stylus tip in model axes (capture knows it)
StylusMarks stylusMarks(const MuscleEditor& editor, Point3 tip, Point3 centre, bool useLayerFrame);
