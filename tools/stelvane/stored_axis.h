#pragma once
// measure and report without --axis: a file's stored line of action (its landmarks origin
// and insertion, touched in the window) becomes its axis, and the command says so
#include <string>

#include "figures/muscle_architecture.h"
#include "tools/stelvane/muscle_file.h"

// the options for this file: `options` as given, or with the file's stored line of action
// when --axis was not given; tells on standard error which it used
ArchitectureOptions optionsForFile(const ArchitectureOptions& options, const MuscleFile& file);
