#pragma once
// the 3-D scene in fixed-function GL: ground grid, stylus marks, fibres.
#include <vector>

#include "render/landmark_marks.h"
#include "render/scene.h"

// one scene pass: sets once the state every element below starts from (depth test and
// writes on, blending off with its function chosen, 3-pixel points, 1-pixel lines) and
// gives the caller back its own state when it ends. draw the elements inside one.
class ScenePass {
 public:
  ScenePass();
  ~ScenePass();
  ScenePass(const ScenePass&) = delete;
  ScenePass& operator=(const ScenePass&) = delete;
};

// the 200 x 200 grid around centre; compiles its display list into gridList on first use
void drawGrid(unsigned& gridList, Point3 centre);

// the tip, the guide to the fibre's last point, and the translucent marker below the tip
void drawStylus(const StylusMarks& marks);

// every run as points and segments, one array draw per run and primitive type
void drawFibres(const std::vector<FibreRun>& runs);
// the landmarks as large yellow points, the line of action dashed between its ends
void drawLandmarks(const LandmarkMarks& marks);
// segments alone, in one draw: xyz and rgb for each vertex, two indices a segment
void drawSegments(const std::vector<float>& vertices, const std::vector<float>& colours,
                  const std::vector<unsigned>& segments);
