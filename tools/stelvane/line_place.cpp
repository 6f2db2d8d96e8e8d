/*
 * Maps a line number of a point file to its place in the muscle by reading the file again and
 * following its own counts. Walk counts lines from 1 through a LineReader and says when the target
 * is reached. walk() steps through the layout in order: three view-centre lines, the name, the
 * head count, each head's name and layer count, each layer's fibre count and nine reference lines,
 * then each fibre's point count followed by three lines per point. It returns the place at the
 * target.
 */
#include "tools/stelvane/line_place.h"

#include <string_view>

#include "files/file_io.h"
#include "files/line_reader.h"
#include "files/number_parse.h"
#include "tools/stelvane/muscle_file.h"

namespace {
// walks the file's layout line by line, as the reader does, up to the line asked for
class Walk {
 public:
  Walk(int fd, long target) : lines_(fd), target_(target) {}
  // true once the target is reached; the caller then names the place
  bool line(std::string_view& s) {
    if (!lines_.next(s)) {
      ended_ = true;
      return false;
    }
    return ++at_ == target_;
  }
  // a count, 0 when the line holds none (the reader refuses such a line anyway)
  bool count(long& n) {
    std::string_view s;
    const bool hit = line(s);
    // At the end of the file the count is 0, so the loops that follow it run no more.
    n = !ended_ && startsWithCount(s) ? parseCount(s) : 0;
    return hit;
  }
  bool ended() const { return ended_; }

 private:
  LineReader lines_;
  long target_;
  long at_ = 0;
  bool ended_ = false;
};

std::string walk(Walk& w) {
  std::string_view s;
  for (int i = 0; i < 3; ++i)
    if (w.line(s)) return "the view centre";
  if (w.line(s)) return "the muscle's name";
  long heads = 0;
  if (w.count(heads)) return "the head count";
  for (long h = 0; h < heads && !w.ended(); ++h) {
    const bool atName = w.line(s);
    // After the end, s is not used, so the name is empty.
    const std::string name(s.data(), w.ended() ? 0 : s.size());
    const std::string head = headPlace(name, unsigned(h));
    if (atName) return head + ", its name";
    long layers = 0;
    if (w.count(layers)) return head + ", its layer count";
    for (long l = 0; l < layers && !w.ended(); ++l) {
      const std::string layer = head + ", layer " + std::to_string(l + 1);
      long fibres = 0;
      if (w.count(fibres)) return layer + ", its fibre count";
      for (int r = 0; r < 9; ++r)
        if (w.line(s)) return layer + ", reference point " + std::to_string(r / 3 + 1);
      for (long f = 0; f < fibres && !w.ended(); ++f) {
        const std::string fibre = layer + ", fibre " + std::to_string(f + 1);
        long points = 0;
        if (w.count(points)) return fibre + ", its point count";
        // Three coordinate lines per point: k = 5 is point 2.
        for (long k = 0; k < 3 * points && !w.ended(); ++k)
          if (w.line(s)) return fibre + ", point " + std::to_string(k / 3 + 1);
      }
    }
  }
  // The file ended, or the target lies past everything the counts describe.
  return "";
}
}  // namespace

std::string placeOfLine(const std::string& path, long line) {
  // Line numbers start at 1.
  if (line <= 0) return "";
  const int fd = fileOpenRead(path.c_str());
  if (fd < 0) return "";
  Walk w(fd, line);
  std::string place = walk(w);
  fileClose(fd);
  return place;
}
