#pragma once
// a command's file output: path, or standard output for "-"
#include <functional>
#include <string>

#include "files/text_output.h"

// writes through a TextOutput what `write` produces; false, reported as
// "stelvane: PATH: reason", when the file cannot be created or written. a regular file
// left half written is removed: it would pass for the whole output.
bool writeOutput(const std::string& path, const std::function<void(TextOutput&)>& write);
