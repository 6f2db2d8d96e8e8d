#pragma once
// the study as one HTML page that needs nothing but a browser: the charting library, the
// data and the drawing script all inside it
#include <string>
#include <vector>

#include "files/text_output.h"
#include "tools/stelvane/study.h"
#include "tools/stelvane/study_page_data.h"

// writes the page; returns what its plots had to leave out (numbers that are not finite),
// one line per muscle concerned: the page says so too, and the command fails
std::vector<std::string> writeStudyPage(const Study& study, TextOutput& out);
