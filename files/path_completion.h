#pragma once
// completing a typed path the way a shell does on Tab: the last part of the path is
// completed from the names in its folder, as far as the names that fit agree.
#include <string>
#include <vector>

struct PathCompletion {
  std::string text;                     // the typed text, completed as far as it can be
  std::vector<std::string> candidates;  // the names that fit, sorted, when more than one
};

// a folder completed whole gets a "/" after it, so the next Tab looks inside. names that
// start with "." are offered only when the typed part starts with one. a path relative
// to the working directory, or absolute.
PathCompletion completePath(const std::string& typed);
