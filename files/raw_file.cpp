#include "files/raw_file.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "files/file_io.h"
#include "files/line_reader.h"
#include "files/muscle_folder.h"
#include "files/number_parse.h"
#include "files/safe_file_writer.h"
#include "model/operator_messages.h"

namespace {
// a name as "%s" writes it, without line feeds: one would shift every later line
void writeName(SafeFileWriter& out, const std::string& name) {
  std::string_view rest(name.c_str());
  for (std::size_t lf; (lf = rest.find('\n')) != std::string_view::npos;) {
    out.text(rest.substr(0, lf));
    rest.remove_prefix(lf + 1);
  }
  out.text(rest);
  out.put('\n');
}

void writeReal(SafeFileWriter& out, double v) {
  out.real(v);
  out.put('\n');
}

void writeCount(SafeFileWriter& out, std::size_t n) {
  out.integer(long(n));
  out.put('\n');
}

void writePoint(SafeFileWriter& out, const Point3& p) {
  writeReal(out, p.x);
  writeReal(out, p.y);
  writeReal(out, p.z);
}

// the values of the file, one per line; every read fails once the data has ended
class ValueReader {
 public:
  explicit ValueReader(int fd) : lines_(fd), size_(fileSize(fd)) {}
  bool real(double& v) {
    std::string_view s;
    if (!line(s)) return false;
    v = parseReal(s);
    return true;
  }
  bool count(int& n) {
    std::string_view s;
    if (!line(s)) return false;
    n = parseCount(s);
    return true;
  }
  bool point(Point3& p) { return real(p.x) && real(p.y) && real(p.z); }
  // a name ends at a line feed (already gone) or at a nul, as a C string would
  bool text(std::string& t) {
    std::string_view s;
    if (!line(s)) return false;
    t.assign(s.data(), strnlen(s.data(), s.size()));
    return true;
  }
  bool ready() { return lines_.ready(); }
  // how many points the rest of the file can hold at most (three lines of "0" each), so
  // that reserving room for a fibre's count costs memory in proportion to the file
  std::size_t pointsLeft() const {
    return size_ > read_ ? std::size_t((size_ - read_) / kShortestPoint) : 0;
  }

 private:
  static constexpr unsigned long long kShortestPoint = 6;
  bool line(std::string_view& s) {
    if (!lines_.next(s)) return false;
    read_ += s.size() + 1;
    return true;
  }
  LineReader lines_;
  unsigned long long size_;
  unsigned long long read_ = 0;
};

// the counts are trusted; every loop pass reads at least one line, so a count larger than
// the data ends with the data. false when the data ended before the structure did.
bool readModel(ValueReader& in, DigitizerApplication& app, Point3& viewCentre) {
  if (!in.real(viewCentre.x) || !in.real(viewCentre.y) || !in.real(viewCentre.z)) return false;
  std::string name;
  if (!in.text(name)) return false;
  app.setMuscleName(name);
  int heads = 0;
  if (!in.count(heads)) return false;
  if (heads > 0) app.addHead();
  for (int h = 0; h < heads; ++h) {
    if (!in.text(name)) return false;
    app.setHeadName(name);
    int layers = 0;
    if (!in.count(layers)) return false;
    for (int l = 0; l < layers; ++l) {
      int fibres = 0;
      if (!in.count(fibres)) return false;
      for (unsigned i = 0; i < 3; ++i) {
        Point3 p;
        if (!in.point(p)) return false;
        app.setReferencePoint(unsigned(h), unsigned(l), i, p);
      }
      for (int f = 0; f < fibres; ++f) {
        int points = 0;
        if (!in.count(points)) return false;
        // a fibre is read whole or the load stops, so only the last one read can keep
        // unused room, and that is bounded by the file's size
        if (points > 0)
          app.reserveStoredPoints(unsigned(h), unsigned(l), unsigned(f),
                                  std::min(std::size_t(points), in.pointsLeft()));
        for (int k = 0; k < points; ++k) {
          Point3 p;
          if (!in.point(p)) return false;
          app.appendStoredPoint(unsigned(h), unsigned(l), unsigned(f), p);
        }
        if (f < fibres - 1) app.addFibre();
      }
      if (l < layers - 1) app.addLayer();
    }
    if (h < heads - 1) app.addHead();
  }
  return true;
}
}  // namespace

bool exportRaw(const DigitizerApplication& app, const std::string& fileName,
               const Point3& viewCentre) {
  const std::string muscle = app.muscleName();
  createMuscleFolder(muscle);
  SafeFileWriter out(pathInMuscleFolder(muscle, fileName));
  if (!out.open()) return false;
  writePoint(out, viewCentre);
  writeName(out, muscle);
  const auto& heads = app.heads();
  const auto& names = app.headNames();
  const auto& references = app.referencePoints();
  writeCount(out, heads.size());
  for (std::size_t h = 0; h < heads.size(); ++h) {
    writeName(out, h < names.size() ? names[h] : std::string());
    writeCount(out, heads[h].size());
    for (std::size_t l = 0; l < heads[h].size(); ++l) {
      const Layer& layer = heads[h][l];
      writeCount(out, layer.size());
      const bool hasReferences = h < references.size() && l < references[h].size();
      for (int i = 0; i < 3; ++i) writePoint(out, hasReferences ? references[h][l][i] : Point3{});
      for (const Fibre& fibre : layer) {
        writeCount(out, fibre.size());
        for (const Point3& p : fibre) writePoint(out, p);
      }
    }
  }
  return out.commit();
}

bool importRaw(DigitizerApplication& app, const std::string& path, Point3& viewCentre) {
  const int fd = fileOpenRead(path.c_str());
  if (fd < 0) return false;
  ValueReader in(fd);
  // a file that cannot even be read (an i/o error) changes nothing
  if (!in.ready()) {
    fileClose(fd);
    return false;
  }
  app.clearMuscle();
  const bool complete = readModel(in, app, viewCentre);
  fileClose(fd);
  if (!complete)
    tellOperator(MessageKind::info, "Point file %s ends early; loaded what it holds.\n",
                 path.c_str());
  return true;
}
