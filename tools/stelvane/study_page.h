#pragma once
// the study as one HTML page that needs nothing but a browser: the charting library, the
// data and the drawing script all inside it
#include <string>

#include "files/text_output.h"
#include "tools/stelvane/study.h"

// a muscle's 3-D view shows at most this many points; a larger one every k-th fibre
constexpr std::size_t kViewPoints = 150000;

void writeStudyPage(const Study& study, TextOutput& out);
