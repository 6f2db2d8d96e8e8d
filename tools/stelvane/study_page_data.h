#pragma once
// the page's data: the study as a JavaScript object (var STUDY) for the drawing script,
// written through the JSON library. a number that is not finite is written as null, never
// as a bare inf or nan that would stop the script, and counted so the page and the command
// can say what was left out.
#include <string>
#include <vector>

#include "files/text_output.h"
#include "tools/stelvane/page_text.h"
#include "tools/stelvane/study.h"

// a muscle's 3-D view shows at most this many points; a larger one every k-th fibre. the
// page's views together show at most kPageViewPoints (never fewer than kMinViewPoints a
// muscle), so a study of many muscles stays a page a browser opens in seconds
constexpr std::size_t kViewPoints = 150000;
constexpr std::size_t kPageViewPoints = 600000;
constexpr std::size_t kMinViewPoints = 5000;

// the most points one muscle's view shows in a page of this many muscles
std::size_t viewBudget(std::size_t muscles);

// fibres of the view: every fibre, or every step-th when the muscle has more points than
// `budget`; `points` the muscle's points
std::size_t viewStep(const MuscleStudy& m, std::size_t budget, std::size_t& points);

// writes "var STUDY={...};"; returns, per muscle in the study's order, what its plots leave
// out (empty when nothing)
std::vector<std::string> writeStudyData(const Study& study, TextOutput& out);
