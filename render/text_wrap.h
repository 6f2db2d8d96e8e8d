#pragma once
// a line of overlay text too wide for its room, broken into lines that fit.
#include <functional>
#include <string>
#include <vector>

// the text's lines, each at most `room` pixels wide as `width` measures it: broken at
// spaces, and inside a word (between whole UTF-8 characters) only when the word alone is
// wider than the room. one line when it fits; never an empty list.
std::vector<std::string> wrapText(const std::string& text, int room,
                                  const std::function<int(const std::string&)>& width);

// the text as it fits `room` pixels on one line: whole, or its start (whole UTF-8
// characters) followed by "..."
std::string clipText(const std::string& text, int room,
                     const std::function<int(const std::string&)>& width);
