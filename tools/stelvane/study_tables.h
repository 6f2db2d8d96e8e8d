#pragma once
// the study's numbers as tables: per fibre, per region, volume and PCSA, surfaces. the page
// shows the same cells the CSV files hold, made by the same functions.
#include <string>
#include <vector>

#include "tools/stelvane/study.h"

// the first row names the columns
using Table = std::vector<std::vector<std::string>>;

// one muscle's rows, or every muscle's when `only` is null
Table regionTable(const Study& study, const MuscleStudy* only);
Table volumeTable(const Study& study, const MuscleStudy* only);
Table surfaceTable(const Study& study, const MuscleStudy* only);

// fibres.csv, regions.csv, volumes.csv and surfaces.csv in the folder (made when missing);
// false, reported, when one cannot be written
bool writeStudyTables(const Study& study, const std::string& folder);
