#pragma once
// the study page's style and scripts, kept in tools/stelvane/web/ and assembled into the
// program at build time: what the page looks like, the watch on script errors, and the
// scripts that draw the plots from their data
#include <string_view>

std::string_view studyPageStyle();       // web/study_page.css
std::string_view studyPageErrorWatch();  // web/error_watch.js: set first, before the library
std::string_view studyPageScript();      // web/study_page.js: draws the plots from STUDY
std::string_view specimenViewScript();   // web/across_view.js: the plots from SPECIMENS
