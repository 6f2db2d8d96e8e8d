#pragma once
// the plain model of the point-file reader's lines that the tests and the fuzz target
// compare it with: drop each CR that stands before a LF, then take reads of at most 499
// characters that end after a LF; the LF is not part of the line.
#include <cstddef>
#include <string>
#include <vector>

inline std::vector<std::string> referenceLines(const std::string& bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) text += bytes[i];
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < text.size()) {
    std::string line;
    while (i < text.size() && line.size() < 499) {
      const char c = text[i++];
      if (c == '\n') break;
      line += c;
    }
    lines.push_back(line);
  }
  return lines;
}
