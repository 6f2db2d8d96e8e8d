#pragma once
// the 3-D scene in fixed-function GL: ground grid, stylus marks, fibres.
#include <vector>

#include "render/scene.h"

// the 200 x 200 grid around centre; compiles its display list into gridList on first use
void drawGrid(unsigned& gridList, Point3 centre);

void drawStylus(const StylusMarks& marks);

// every run as points and segments, one array draw per run and primitive type
void drawFibres(const std::vector<FibreRun>& runs);
