#pragma once
// a command's file output: path, or standard output for "-"
#include <functional>
#include <string>

#include "files/text_output.h"

// writes through a TextOutput what `write` produces; false, reported as
// "stelvane: PATH: reason", when the output cannot be created or written. a file (new,
// or one that is replaced) is written as the point files are, beside it, then renamed
// over it in one step: a failure leaves the earlier file as it was and no half-written
// one. a link is followed, so it points at the new file; something that is no file (a
// device, a pipe) is written through as it is and never removed.
bool writeOutput(const std::string& path, const std::function<void(TextOutput&)>& write);
