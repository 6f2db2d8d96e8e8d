#pragma once
// the study page's style and scripts: what the page looks like, the watch on script errors,
// and the script that draws every plot from its data
#include <string_view>

std::string_view studyPageStyle();
// set first, before the charting library: every script error, logged or thrown, is kept
std::string_view studyPageErrorWatch();
// draws the plots from STUDY
std::string_view studyPageScript();
