/*
 * Parses a point file held wholly in memory. Lines splits the text into lines, drops a trailing
 * carriage return from each and counts them. Reader turns one line into a single value, text,
 * number or bounded count, and on the first missing or bad line records an error naming that
 * line's number. parsePointFile walks the fixed nesting of heads, layers, reference points, fibres
 * and points through one Reader and copies into out only once the whole file, trailing blank lines
 * aside, has been read; readPointFile loads a file's bytes and hands them over.
 */
#include "tools/virtual_arm/point_file.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {
// Holds a reference to the text, so the text must outlive the object.
class Lines {
 public:
  explicit Lines(const std::string& text) : text_(text) {}
  bool next(std::string& line) {
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string::npos) end = text_.size();
    line = text_.substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A final newline yields no extra empty line: for "a\n" pos_ becomes 2, equal to the size, and
    // the next call returns false.
    pos_ = end + 1;
    ++number_;
    return true;
  }
  int number() const { return number_; }

 private:
  const std::string& text_;
  size_t pos_ = 0;
  int number_ = 0;
};

class Reader {
 public:
  Reader(const std::string& text, std::string& error) : lines_(text), error_(error) {}

  bool text(std::string& out) {
    if (lines_.next(out)) return true;
    return fail("the file ends early");
  }
  bool real(double& out) {
    std::string line;
    if (!text(line)) return false;
    const char* s = line.c_str();
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s, &end);
    while (end && end != s && (*end == ' ' || *end == '\t')) ++end;
    // "1.5x" fails on the 'x', "1e999" on ERANGE, and "nan" parses but fails isfinite.
    if (end == s || *end != '\0' || errno == ERANGE || !std::isfinite(out))
      return fail("not a number: \"" + line + "\"");
    return true;
  }
  // a count bounded by what the rest of the file could possibly hold
  bool count(int& out, long limit) {
    std::string line;
    if (!text(line)) return false;
    const char* s = line.c_str();
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    while (end && end != s && (*end == ' ' || *end == '\t')) ++end;
    if (end == s || *end != '\0' || errno == ERANGE || v < 0 || v > limit)
      return fail("not a count: \"" + line + "\"");
    out = int(v);
    return true;
  }
  bool point(Point3& p) { return real(p.x) && real(p.y) && real(p.z); }
  // Returns false so that callers can write return r.fail(...); when the file ends early, the
  // number is that of the last line read.
  bool fail(const std::string& why) {
    error_ = "line " + std::to_string(lines_.number()) + ": " + why;
    return false;
  }

 private:
  Lines lines_;
  std::string& error_;
};
}  // namespace

bool parsePointFile(const std::string& text, TraceMuscle& out, std::string& error) {
  // each element needs at least one line, so no count can exceed the line total
  const long limit = long(text.size());
  Reader r(text, error);
  TraceMuscle m;
  Point3 centre;
  int heads = 0;
  // Any failure returns before out is touched, leaving the message in error.
  if (!r.point(centre) || !r.text(m.name) || !r.count(heads, limit)) return false;
  for (int h = 0; h < heads; ++h) {
    TraceHead head;
    int layers = 0;
    if (!r.text(head.name) || !r.count(layers, limit)) return false;
    for (int l = 0; l < layers; ++l) {
      TraceLayer layer;
      int fibres = 0;
      if (!r.count(fibres, limit)) return false;
      // The three reference points follow the fibre count and come before the fibres.
      for (Point3& p : layer.reference)
        if (!r.point(p)) return false;
      for (int f = 0; f < fibres; ++f) {
        int points = 0;
        if (!r.count(points, limit)) return false;
        Fibre fibre;
        for (int k = 0; k < points; ++k) {
          Point3 p;
          if (!r.point(p)) return false;
          fibre.push_back(p);
        }
        layer.fibres.push_back(fibre);
      }
      head.layers.push_back(layer);
    }
    m.heads.push_back(head);
  }
  std::string rest;
  // Blank lines after the last fibre are accepted; the loop ends when text() fails at the end,
  // which also writes "the file ends early" into error.
  while (r.text(rest)) {
    if (!rest.empty()) return r.fail("unexpected text after the last fibre");
  }
  // Clears that end-of-file message left by the loop above.
  error.clear();
  out = m;
  return true;
}

bool readPointFile(const std::string& path, TraceMuscle& out, std::string& error) {
  // Binary mode keeps any '\r' intact; Lines removes it.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parsePointFile(text.str(), out, error);
}
