#pragma once
// where a line of a point file sits in the muscle: "head 1 (deep), layer 2, fibre 3,
// point 4", "... reference point 2", "the view centre", ... so a finding the reader makes
// by line can be told by head, layer and fibre. "" when the line is past what the counts
// describe or the file cannot be read.
#include <string>

std::string placeOfLine(const std::string& path, long line);
