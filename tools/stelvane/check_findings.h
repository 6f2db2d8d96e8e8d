#pragma once
// what `check` finds in a file that was read, as "where: what" lines (the report shows them)
#include <string>
#include <vector>

#include "tools/stelvane/muscle_file.h"

std::vector<std::string> checkFindings(const MuscleFile& file);
