#pragma once
// the page's view across specimens: the specimens with what was weighed and measured, per
// muscle name the statistics over specimens (n, mean +- SD, median (range), n/a counted
// out), and per figure a plot of each specimen's value beside the mean +- SD.
#include "files/text_output.h"
#include "tools/stelvane/study.h"

// whether the page has the view: a study table, or more than one muscle
bool hasSpecimenView(const Study& study);

// the section, its tables and its plots' places
void writeSpecimenView(const Study& study, TextOutput& out);

// the data and the script that draws the plots (after the charting library); then the
// page's root element says data-specimen-plots and data-specimen-drawn
void writeSpecimenScript(const Study& study, TextOutput& out);
