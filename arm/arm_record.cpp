/*
 * Writes and reads the arm record, a text file. It starts with the magic line, then holds the
 * module's parameter and extended blocks in hex, the beta flag and the six max counts. Places
 * follow, each with its samples, and then the lengths. recordOf takes the header fields from a
 * live session, recordText writes them, and parseRecord reads them back with line-numbered errors.
 * replaySession rebuilds a session from a record, so samples can be turned back into tips through
 * tipOfCounts.
 */
#include "arm/arm_record.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "arm/kinematics.h"
#include "arm/settings_file.h"

namespace {
const char kMagic[] = "stelvane arm record 1";

// An empty block is written as "-" so its line still has a token.
std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) out += {digits[b >> 4], digits[b & 15]};
  return out.empty() ? "-" : out;
}

bool unhex(const std::string& text, std::string& bytes) {
  bytes.clear();
  if (text == "-") return true;
  // Accepts at most 100 bytes of even-length hex. The first-character check rejects a sign or a
  // blank that strtol would skip, and end rejects a bad second character.
  if (text.size() % 2 || text.size() > 200) return false;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = text.substr(i, 2);
    const long v = std::strtol(pair.c_str(), &end, 16);
    if (*end != '\0' || !std::isxdigit(static_cast<unsigned char>(pair[0]))) return false;
    bytes += char(v);
  }
  return true;
}

// one line of the body; "" when taken, else why not
std::string parseLine(const std::string& key, std::istringstream& in, ArmRecord& r) {
  if (key == "parameter-block" || key == "extended-block") {
    std::string text;
    std::string& into = key == "parameter-block" ? r.parameterBlock : r.extendedBlock;
    if (!(in >> text) || !unhex(text, into)) return "not a block in hexadecimal";
  } else if (key == "beta-module") {
    std::string v;
    in >> v;
    if (v != "yes" && v != "no") return "beta-module is yes or no";
    r.betaModule = v == "yes";
  } else if (key == "max-count") {
    // Each of the six values must lie between 0 and 0xFFFF.
    for (int& m : r.maxCount)
      if (!(in >> m) || m < 0 || m > 0xFFFF) return "six counts of a full turn less one";
  } else if (key == "place") {
    std::string kind;
    RecordedPlace p;
    in >> kind;
    if (kind == "sphere") {
      p.kind = PlaceKind::sphere;
      if (!(in >> p.diameter) || !(p.diameter > 0 && p.diameter < 2000))
        return "a sphere's diameter, mm";
    } else if (kind != "cone") {
      return "a place is a cone or a sphere";
    }
    // At most kMaxRecordPlaces places.
    if (int(r.places.size()) >= kMaxRecordPlaces) return "too many places";
    r.places.push_back(p);
  } else if (key == "sample") {
    EncoderCounts c;
    for (int& v : c)
      if (!(in >> v) || v < 0 || v > 0xFFFF) return "six encoder counts";
    // A sample belongs to the most recent place line above it.
    if (r.places.empty()) return "a sample before any place";
    r.places.back().samples.push_back(c);
  } else if (key == "length") {
    KnownLength l;
    if (!(in >> l.from >> l.to >> l.mm) || !(l.mm > 0 && l.mm < 10000)) return "two places and mm";
    --l.from, --l.to;  // the file counts from 1
    const int n = int(r.places.size());
    // Both places must already be listed above the length and must differ.
    if (l.from < 0 || l.to < 0 || l.from >= n || l.to >= n || l.from == l.to)
      return "a length between two different places above it";
    r.lengths.push_back(l);
  } else {
    return "unknown line \"" + key + "\"";
  }
  std::string extra;
  // A trailing token starting with '#' is a comment; any other extra token refuses the line.
  return in >> extra && extra[0] != '#' ? "more than the line holds" : "";
}
}  // namespace

ArmRecord recordOf(const ArmSession& s) {
  ArmRecord r;
  r.parameterBlock.assign(reinterpret_cast<const char*>(s.paramBlock),
                          std::size_t(s.paramBlockLength));
  r.extendedBlock.assign(reinterpret_cast<const char*>(s.extBlock), std::size_t(s.extBlockLength));
  r.betaModule = std::strstr(s.link.identity204, "Beta") != nullptr;
  for (int i = 0; i < 6; ++i) r.maxCount[i] = s.link.maxCount[i];
  return r;
}

std::string recordText(const ArmRecord& r) {
  std::ostringstream out;
  out << kMagic << "\nparameter-block " << hex(r.parameterBlock) << "\nextended-block "
      << hex(r.extendedBlock) << "\nbeta-module " << (r.betaModule ? "yes" : "no") << "\nmax-count";
  for (int m : r.maxCount) out << ' ' << m;
  out << '\n';
  char line[96];
  for (const RecordedPlace& p : r.places) {
    if (p.kind == PlaceKind::sphere) {
      std::snprintf(line, sizeof line, "place sphere %.4f\n", p.diameter);
      out << line;
    } else {
      out << "place cone\n";
    }
    for (const EncoderCounts& c : p.samples)
      out << "sample " << c[0] << ' ' << c[1] << ' ' << c[2] << ' ' << c[3] << ' ' << c[4] << ' '
          << c[5] << '\n';
  }
  for (const KnownLength& l : r.lengths) {
    std::snprintf(line, sizeof line, "length %d %d %.4f\n", l.from + 1, l.to + 1, l.mm);
    out << line;
  }
  return out.str();
}

bool parseRecord(const std::string& text, ArmRecord& record, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  // rfind at 0 tests a prefix, so text after the magic on the first line is accepted.
  if (!std::getline(lines, line) || line.rfind(kMagic, 0) != 0) {
    error = std::string("not an arm record (its first line is not \"") + kMagic + "\")";
    return false;
  }
  ArmRecord r;
  for (int n = 2; std::getline(lines, line); ++n) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream in(line);
    std::string key;
    if (!(in >> key) || key[0] == '#') continue;
    const std::string why = parseLine(key, in, r);
    if (!why.empty()) {
      error = "line " + std::to_string(n) + ": " + why;
      return false;
    }
  }
  // Parsing fills a local record, so record is untouched on any failure.
  if (r.parameterBlock.size() != 36) {
    error = "no parameter block of 36 bytes";
    return false;
  }
  record = std::move(r);
  return true;
}

bool readRecordFile(const std::string& path, ArmRecord& record, std::string& error) {
  std::string text, refused;
  if (!readSettingsFile(path.c_str(), kMaxRecordBytes, text, refused)) {
    error = path + ": " + (refused.empty() ? "no such file" : refused);
    return false;
  }
  if (!parseRecord(text, record, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool replaySession(const ArmRecord& r, ArmSession& s) {
  armSetup(s);
  s.lengthUnit = "mm";
  std::memcpy(s.paramBlock, r.parameterBlock.data(), r.parameterBlock.size());
  s.paramBlockLength = int(r.parameterBlock.size());
  // The extended block is cut to the session's buffer.
  const std::size_t ext = std::min(r.extendedBlock.size(), sizeof s.extBlock);
  std::memcpy(s.extBlock, r.extendedBlock.data(), ext);
  s.extBlockLength = int(ext);
  // "Beta" in identity204 makes the same strstr test that recordOf uses see a beta module.
  if (r.betaModule) std::strcpy(s.link.identity204, "Beta");
  for (int i = 0; i < 6; ++i) s.link.maxCount[i] = r.maxCount[i];
  return applyArmConfiguration(s) == HciStatus::ok;
}

// Writes the counts into the link as if they had just been read and marks each one updated. The
// tip is then computed by the session's own kinematics, in the session's length unit.
std::array<double, 3> tipOfCounts(ArmSession& s, const EncoderCounts& counts) {
  for (int i = 0; i < 6; ++i) {
    s.link.encoder[i] = counts[std::size_t(i)];
    s.link.encoderUpdated[i] = true;
  }
  updateJointAngles(s);
  computeTip(s);
  return {s.tip[0], s.tip[1], s.tip[2]};
}
