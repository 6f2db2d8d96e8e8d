/*
 * Checks a scene file line by line. Lines starting with "//" are skipped. The exact line that
 * opens a nurbsCurve's data switches to skipping until a line of two tabs and ";". Every other
 * line must split into words and quoted strings and end in ";". Only requires, currentUnit,
 * setAttr and createNode are accepted, and each createNode adds a SceneNode with an optional -p
 * parent. The first bad line stops reading, with its number in error and ok left false.
 */
#include "tests/support/scene_reader.h"

#include <sstream>

namespace {
// one quoted string at text[i] == '"'; i moves past it. false on a bad escape or no end.
bool quotedString(const std::string& text, std::size_t& i, std::string& out) {
  out.clear();
  if (i >= text.size() || text[i] != '"') return false;
  for (++i; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      ++i;
      return true;
    }
    if (c == '\n') return false;
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash at the very end leaves the string without its closing quote.
    if (++i >= text.size()) return false;
    switch (text[i]) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      // Only the five escapes above are taken; any other, such as \x, is a syntax error.
      default: return false;
    }
  }
  return false;
}

// the words and strings of one statement up to its ";", which must end the line
bool statement(const std::string& line, std::vector<std::string>& words) {
  words.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
    } else if (c == '"') {
      std::string s;
      if (!quotedString(line, i, s)) return false;
      words.push_back(s);
    } else if (c == ';') {
      // Example: `createNode transform -n "a";` gives the words createNode, transform, -n, a and
      // true; anything but blanks after the ";" makes it false.
      return line.find_first_not_of(" \t", i + 1) == std::string::npos;
    } else {
      // A bare word ends at a blank, ";" or quote, so `-n"a"` gives the two words -n and a.
      const std::size_t end = line.find_first_of(" \t;\"", i);
      words.push_back(line.substr(i, end - i));
      i = end == std::string::npos ? line.size() : end;
    }
  }
  // A line that runs out without its ";", an empty one included, is not a statement.
  return false;
}
}  // namespace

SceneRead readScene(const std::string& text) {
  SceneRead r;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  bool inCurveData = false;
  // Fills error and returns a copy of r, with ok still false.
  auto fail = [&](const std::string& why) {
    r.error = "line " + std::to_string(number) + ": " + why;
    return r;
  };
  while (std::getline(in, line)) {
    ++number;
    if (inCurveData) {
      // The end must match exactly: a terminator written with other blanks keeps skipping and ends
      // as "curve data without its end".
      if (line == "\t\t;") inCurveData = false;
      continue;
    }
    if (line.rfind("//", 0) == 0) continue;
    std::vector<std::string> words;
    if (line == "\tsetAttr \".cc\" -type \"nurbsCurve\"") {
      inCurveData = true;
      continue;
    }
    if (!statement(line, words)) return fail("not a statement: " + line);
    if (words[0] == "requires" || words[0] == "currentUnit" || words[0] == "setAttr") continue;
    if (words[0] != "createNode" || words.size() < 4 || words[2] != "-n")
      return fail("unknown statement: " + line);
    SceneNode node{words[1], words[3], ""};
    // Example: `createNode nurbsCurve -n "c" -p "m";` has six words and parent m; any count but
    // four or six fails.
    if (words.size() == 6 && words[4] == "-p") {
      node.parent = words[5];
    } else if (words.size() != 4) {
      return fail("bad createNode: " + line);
    }
    r.nodes.push_back(node);
  }
  if (inCurveData) return fail("curve data without its end");
  r.ok = true;
  return r;
}
