/*
 * Breaks or clips a string to a pixel room, measuring each candidate with the caller's width
 * function rather than counting characters. Both functions step through UTF-8 by skipping
 * continuation bytes, so a cut never splits a character. wrapText fills lines word by word and
 * passes a word wider than the room to fittingPrefix, which grows a prefix one character at a time
 * until the next character would overflow.
 */
#include "render/text_wrap.h"

namespace {
// UTF-8 continuation bytes have 10 in their top two bits (0x80 to 0xBF).
bool continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// the longest start of `word` (at least one character) that fits the room
std::size_t fittingPrefix(const std::string& word, int room,
                          const std::function<int(const std::string&)>& width) {
  // The first whole character is taken even when it alone is too wide, so each cut shortens the
  // word and the caller's loop ends.
  std::size_t end = 1;
  while (end < word.size() && continues(word[end])) ++end;
  std::size_t best = end;
  while (end < word.size()) {
    std::size_t next = end + 1;
    while (next < word.size() && continues(word[next])) ++next;
    if (width(word.substr(0, next)) > room) break;
    best = end = next;
  }
  return best;
}
}  // namespace

std::vector<std::string> wrapText(const std::string& text, int room,
                                  const std::function<int(const std::string&)>& width) {
  std::vector<std::string> lines;
  // A room of zero or less returns the text unbroken as one line.
  if (room <= 0 || width(text) <= room) return {text};
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t space = text.find(' ', at);
    std::string word = text.substr(at, space == std::string::npos ? std::string::npos : space - at);
    at = space == std::string::npos ? text.size() : space + 1;
    const std::string joined = line.empty() ? word : line + " " + word;
    if (width(joined) <= room) {
      line = joined;
      continue;
    }
    // The line built so far is finished before the word that did not fit starts the next one.
    if (!line.empty()) lines.push_back(line);
    // a word wider than the room goes in pieces
    while (width(word) > room) {
      const std::size_t cut = fittingPrefix(word, room, width);
      lines.push_back(word.substr(0, cut));
      word.erase(0, cut);
    }
    // The word, or what is left of it after the cuts, now fits and begins the next line.
    line = word;
  }
  // Empty text still gives one empty line, so the list is never empty.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

std::string clipText(const std::string& text, int room,
                     const std::function<int(const std::string&)>& width) {
  if (width(text) <= room) return text;
  std::size_t end = 0;
  for (std::size_t next = 0; next < text.size();) {
    ++next;
    while (next < text.size() && continues(text[next])) ++next;
    // The width is measured with "..." attached so the result fits; if not even one character
    // fits, end stays 0 and only "..." is returned.
    if (width(text.substr(0, next) + "...") > room) break;
    end = next;
  }
  return text.substr(0, end) + "...";
}
