#include "files/raw_file.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <string_view>

#include "files/file_io.h"
#include "files/landmark_file.h"
#include "files/line_reader.h"
#include "files/muscle_folder.h"
#include "files/number_parse.h"
#include "files/path_parts.h"
#include "files/safe_file_writer.h"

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

// what the loaded structure costs in memory at most, counted as it grows: each element
// with its share of the vectors' growth (up to three times its size while a vector moves)
// and the allocator's overhead. checked against the bytes read so far, so a file of tiny
// blocks that announce big structures is refused long before memory runs out.
constexpr std::size_t kHeadCost = 448;
constexpr std::size_t kLayerCost = 384;
constexpr std::size_t kFibreCost = 80;
constexpr std::size_t kPointCost = 80;
constexpr std::size_t kNameCost = 32;  // plus the name's own bytes

// the values of the file, one per line. every read fails once the data has ended or a
// line has been refused; finding() then says which.
class ValueReader {
 public:
  explicit ValueReader(int fd) : lines_(fd), size_(fileSize(fd)) {}
  bool real(double& v) {
    std::string_view s;
    if (!line(s)) return false;
    if (parsePlainReal(s, v)) return true;  // what the files hold: finite, plain
    return otherReal(s, v);
  }
  __attribute__((noinline)) bool otherReal(std::string_view s, double& v) {
    if (!startsWithReal(s)) return refuse("a line without a number where a number belongs");
    v = parseReal(s);
    if (!std::isfinite(v)) return refuse(kNotFiniteReason);
    return true;
  }
  bool count(int& n) {
    std::string_view s;
    if (!line(s)) return false;
    if (!startsWithCount(s)) return refuse("a line without a count where a count belongs");
    n = parseCount(s);
    return true;
  }
  bool point(Point3& p) { return real(p.x) && real(p.y) && real(p.z); }
  // a name ends at a line feed (already gone) or at a nul, as a C string would
  bool text(std::string& t) {
    std::string_view s;
    if (!line(s)) return false;
    t.assign(s.data(), strnlen(s.data(), s.size()));
    return charge(kNameCost + t.size());
  }
  // counts what the model grows by; false once it outgrows the file
  bool charge(std::size_t bytes) {
    cost_ += bytes;
    if (cost_ <= kLoadBytesPerFileByte * bytes_ + kLoadSlackBytes) return true;
    return refuse("the file describes more than its size can hold");
  }
  bool ready() { return lines_.ready(); }
  long lineNumber() const { return line_; }
  const RawLoadResult& finding() const { return finding_; }
  // how many points the rest of the file can hold at most (three lines of "0" each), so
  // that reserving room for a fibre's count costs memory in proportion to the file
  std::size_t pointsLeft() const {
    return size_ > bytes_ ? std::size_t((size_ - bytes_) / kShortestPoint) : 0;
  }

 private:
  static constexpr unsigned long long kShortestPoint = 6;
  // the usual line inline; the end of the data and its finding out of the way
  bool line(std::string_view& s) {
    if (finding_.outcome != RawLoadOutcome::loaded || !lines_.next(s)) return noLine();
    ++line_;
    bytes_ += s.size() + 1;
    return true;
  }
  __attribute__((noinline)) bool noLine() {
    if (finding_.outcome == RawLoadOutcome::loaded) {
      if (lines_.failed()) {
        finding_ = {RawLoadOutcome::refused,
                    std::string("the file cannot be read: ") + std::strerror(errno), line_ + 1};
      } else {
        finding_ = {RawLoadOutcome::endedEarly, "the file ends before its counts say", line_ + 1};
      }
    }
    return false;
  }
  bool refuse(const char* reason) {
    finding_ = {RawLoadOutcome::refused, reason, line_};
    return false;
  }

  LineReader lines_;
  unsigned long long size_;
  long line_ = 0;
  std::size_t bytes_ = 0;
  std::size_t cost_ = 0;
  RawLoadResult finding_{RawLoadOutcome::loaded, "", 0};
};

// the counts are trusted as far as the data and the memory bound go; every loop pass reads
// at least one line, so a count larger than the data ends with the data. false when the
// data ended (or was refused) before the structure did; true with headerRead once the
// header up to the head count is in.
bool readModel(ValueReader& in, Muscle& muscle, Point3& viewCentre, bool& headerRead) {
  headerRead = false;
  // built as tracing builds it (appendHead, appendLayer), so a file that ends early leaves
  // the muscle as it would have been traced up to there
  const auto layer = [&muscle]() -> Layer& { return muscle.heads.back().layers.back(); };
  if (!in.real(viewCentre.x) || !in.real(viewCentre.y) || !in.real(viewCentre.z)) return false;
  if (!in.text(muscle.name)) return false;
  int heads = 0;
  if (!in.count(heads)) return false;
  headerRead = true;
  if (heads > 0) {
    if (!in.charge(kHeadCost)) return false;
    appendHead(muscle);
  }
  for (int h = 0; h < heads; ++h) {
    if (!in.text(muscle.heads.back().name)) return false;
    int layers = 0;
    if (!in.count(layers)) return false;
    for (int l = 0; l < layers; ++l) {
      int fibres = 0;
      if (!in.count(fibres)) return false;
      // a reference point cut short leaves the seed's
      for (Point3& kept : layer().frame) {
        Point3 p;
        if (!in.point(p)) return false;
        kept = p;
      }
      for (int f = 0; f < fibres; ++f) {
        int points = 0;
        if (!in.count(points)) return false;
        // a fibre is read whole or the load stops, so only the last one read can keep
        // unused room, and that is bounded by the file's size
        Fibre& fibre = layer().fibres.back();
        if (points > 0) fibre.reserve(std::min(std::size_t(points), in.pointsLeft()));
        // a fibre cut short keeps what it holds
        for (int k = 0; k < points; ++k) {
          Point3 p;
          if (!in.point(p) || !in.charge(kPointCost)) return false;
          fibre.push_back(p);
        }
        if (f < fibres - 1) {
          if (!in.charge(kFibreCost)) return false;
          layer().fibres.emplace_back();
        }
      }
      if (l < layers - 1) {
        if (!in.charge(kLayerCost + kFibreCost)) return false;
        appendLayer(muscle);
      }
    }
    if (h < heads - 1) {
      if (!in.charge(kHeadCost)) return false;
      appendHead(muscle);
    }
  }
  return true;
}
}  // namespace

namespace {
// the recovery files this process wrote, by absolute path, with the identity each had when
// written: a file is overwritten without keeping it only while it is still the one this
// process wrote (another session on the same folder may have saved over it since)
std::map<std::string, FileIdentity>& writtenThisSession() {
  // never destroyed: the save at process exit runs after static objects begin to go
  static auto* files = new std::map<std::string, FileIdentity>;
  return *files;
}

void writeModel(SafeFileWriter& out, const Muscle& muscle, const Point3& viewCentre);
// remembers the file as this process wrote it, so the next save replaces it without a copy
void noteWritten(const std::string& absolutePath, const std::string& path);

// the landmarks beside the point file, in step with it: written when the muscle has some or
// the file is there already; an earlier session's kept beside its kept point file. a
// failure fails the save, for the landmarks are not saved
void writeLandmarksBeside(const Muscle& muscle, RawSaveResult& result) {
  const std::string path = landmarkPathBeside(result.path);
  const bool there = fileExists(path.c_str());
  if (there && !result.keptEarlier.empty())
    fileKeepAs(path.c_str(), landmarkPathBeside(result.keptEarlier).c_str());
  if (muscle.landmarks.empty() && !there) return;
  int error = 0;
  if (!writeLandmarkFile(path, muscle.landmarks, &error)) {
    result.ok = false;
    result.error = error;
  }
}

bool stillOurs(const std::string& absolutePath, const std::string& path) {
  const auto ours = writtenThisSession().find(absolutePath);
  if (ours == writtenThisSession().end()) return false;
  FileIdentity now;
  return fileIdentity(path.c_str(), now) && now == ours->second;
}

std::string absolute(const std::string& path) {
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

// keeps an earlier session's file under a name that carries its time (keptAs; "" when there
// was none or it was kept before). false (errno set) when it is there and cannot be kept.
bool keepEarlierFile(const std::string& folder, const std::string& fileName, std::string& keptAs) {
  keptAs.clear();
  const std::string path = folder.empty() ? fileName : folder + "/" + fileName;
  std::time_t modified = 0;
  if (!fileModificationTime(path.c_str(), modified)) return true;
  const std::string base = earlierSessionName(fileName, modified);
  const std::size_t dot = base.rfind('.');
  for (int n = 1; n < 1000; ++n) {
    std::string name = base;
    // a second file of the same second: "recover1 2026-12-12 14-03-55 (2).raw"
    if (n > 1)
      name.insert(dot == std::string::npos ? name.size() : dot, " (" + std::to_string(n) + ")");
    const std::string target = folder.empty() ? name : folder + "/" + name;
    // kept already (a save of this session that failed after keeping it)
    if (fileSame(path.c_str(), target.c_str())) return true;
    if (fileKeepAs(path.c_str(), target.c_str())) {
      keptAs = target;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}
}  // namespace

std::string earlierSessionName(const std::string& fileName, std::time_t modified) {
  std::tm local{};
  localtime_r(&modified, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, " %Y-%m-%d %H-%M-%S", &local);
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || dot == 0) return fileName + stamp;
  return fileName.substr(0, dot) + stamp + fileName.substr(dot);
}

RawSaveResult exportRaw(const Muscle& saved, const std::string& fileName,
                        const Point3& viewCentre) {
  const std::string muscle = saved.name;
  RawSaveResult result;
  result.path = pathInMuscleFolder(muscle, fileName);
  const auto failed = [&result](int error) {
    result.error = error;
    return result;
  };
  if (!createMuscleFolder(muscle)) return failed(errno);
  const std::string absolutePath = absolute(result.path);
  if (!stillOurs(absolutePath, result.path) &&
      !keepEarlierFile(muscleFolder(muscle), fileName, result.keptEarlier))
    return failed(errno);
  SafeFileWriter out(result.path);
  if (!out.open()) return failed(out.error());
  writeModel(out, saved, viewCentre);
  if (!out.commit()) return failed(out.error());
  noteWritten(absolutePath, result.path);
  result.ok = true;
  writeLandmarksBeside(saved, result);
  return result;
}

RawSaveResult saveRawAs(const Muscle& saved, const std::string& path, const Point3& viewCentre) {
  RawSaveResult result;
  result.path = path;
  const auto failed = [&result](int error) {
    result.error = error;
    return result;
  };
  const std::string folder = folderOf(path), name = fileNameOf(path);
  if (name.empty()) return failed(EISDIR);
  const std::string absolutePath = path[0] == '/' ? path : absolute(path);
  if (!stillOurs(absolutePath, path) && !keepEarlierFile(folder, name, result.keptEarlier))
    return failed(errno);
  // a folder the operator chose may hold anything: the temporary name is one no file has
  SafeFileWriter out(path, SafeFileWriter::Temporary::unique);
  if (!out.open()) return failed(out.error());
  writeModel(out, saved, viewCentre);
  if (!out.commit()) return failed(out.error());
  noteWritten(absolutePath, path);
  result.ok = true;
  writeLandmarksBeside(saved, result);
  return result;
}

namespace {
void writeModel(SafeFileWriter& out, const Muscle& muscle, const Point3& viewCentre) {
  writePoint(out, viewCentre);
  writeName(out, muscle.name);
  writeCount(out, muscle.heads.size());
  for (const Head& head : muscle.heads) {
    writeName(out, head.name);
    writeCount(out, head.layers.size());
    for (const Layer& layer : head.layers) {
      writeCount(out, layer.fibres.size());
      for (const Point3& p : layer.frame) writePoint(out, p);
      for (const Fibre& fibre : layer.fibres) {
        writeCount(out, fibre.size());
        for (const Point3& p : fibre) writePoint(out, p);
      }
    }
  }
}

void noteWritten(const std::string& absolutePath, const std::string& path) {
  FileIdentity written;
  if (fileIdentity(path.c_str(), written))
    writtenThisSession()[absolutePath] = written;
  else
    writtenThisSession().erase(absolutePath);
}
}  // namespace

RawLoadResult importRaw(const std::string& path, Muscle& muscle, Point3& viewCentre) {
  bool notRegular = false;
  const int fd = fileOpenRead(path.c_str(), &notRegular);
  if (fd < 0) {
    if (notRegular) return {RawLoadOutcome::refused, "not a regular file", 0};
    return {RawLoadOutcome::refused, std::strerror(errno), 0};
  }
  ValueReader in(fd);
  if (!in.ready()) {
    const int error = errno;
    fileClose(fd);
    return {RawLoadOutcome::refused,
            std::string("the file cannot be read: ") + std::strerror(error), 0};
  }
  // built aside, so that a refused file leaves the muscle as it was
  Muscle staging;
  Point3 centre;
  bool headerRead = false;
  const bool complete = readModel(in, staging, centre, headerRead);
  fileClose(fd);
  RawLoadResult result = in.finding();
  if (!complete && result.outcome == RawLoadOutcome::endedEarly && !headerRead)
    result = in.lineNumber() == 0
                 ? RawLoadResult{RawLoadOutcome::refused, "the file is empty", 0}
                 : RawLoadResult{RawLoadOutcome::refused,
                                 "the file ends within its first five lines", in.lineNumber() + 1};
  if (result.outcome == RawLoadOutcome::refused) return result;
  Landmarks landmarks;
  const std::string landmarkPath = landmarkPathBeside(path);
  if (readLandmarkFile(landmarkPath, landmarks, result.landmarks) == LandmarkRead::refused) {
    // the next save writes this muscle's landmarks (none) over it: what the file holds is
    // kept under a dated name first, so a file that only this version cannot read is not lost
    const std::string folder = folderOf(landmarkPath), name = fileNameOf(landmarkPath);
    std::string kept;
    result.landmarks = landmarkPath + ", " + result.landmarks;
    if (keepEarlierFile(folder, name, kept) && !kept.empty())
      result.landmarks += "; kept as " + kept;
  }
  staging.landmarks = std::move(landmarks);
  muscle = std::move(staging);
  viewCentre = centre;
  return result;
}
