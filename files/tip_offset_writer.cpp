/*
 * Rewrites a tip-offset file: keeps each line tipOffsetTarget does not recognise, puts the three
 * new settings where the first recognised line stood (or at the end), saves the old bytes as
 * <path>.bak, then saves the result, both through SafeFileWriter.
 */
#include "files/tip_offset_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/file_io.h"
#include "files/safe_file_writer.h"

namespace {
// the whole file; false when it exists but cannot be read (missing is an empty file)
bool readWhole(const std::string& path, std::string& bytes, bool& exists, std::string& error) {
  exists = false;
  // errno is cleared so a failed open is judged by the error it sets; ENOENT means no file yet,
  // read as an empty one rather than a failure.
  errno = 0;
  bool notRegular = false;
  const int fd = fileOpenRead(path.c_str(), &notRegular);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    error = "cannot read " + path + ": " + (notRegular ? "not a file" : std::strerror(errno));
    return false;
  }
  exists = true;
  char buffer[4096];
  long n;
  while ((n = fileRead(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, size_t(n));
  // The read's errno is kept before fileClose, which may change it, so the message names the
  // read's own error.
  const int readErrno = errno;
  fileClose(fd);
  if (n < 0) {
    error = "cannot read " + path + ": " + std::strerror(readErrno);
    return false;
  }
  return true;
}

bool saveBytes(const std::string& path, const std::string& bytes, std::string& error) {
  SafeFileWriter out(path);
  if (!out.open()) {
    error = "cannot write " + path + ": " + std::strerror(out.error());
    return false;
  }
  out.text(bytes);
  if (!out.commit()) {
    error = "cannot write " + path + ": " + std::strerror(out.error());
    return false;
  }
  return true;
}

std::string settings(const TipOffsets& t, const char* eol) {
  char text[160];
  std::snprintf(text, sizeof text, "D5Delta=%.6f%sD4Delta=%.6f%sA5Delta=%.6f%s", t.d5Delta, eol,
                t.d4Delta, eol, t.a5Delta, eol);
  return text;
}
}  // namespace

bool writeTipOffsetFile(const std::string& path, const TipOffsets& inches, std::string& error) {
  std::string old;
  bool exists = false;
  if (!readWhole(path, old, exists, error)) return false;

  // a file written on another system keeps its line ends
  const size_t firstEnd = old.find('\n');
  // Only the first line decides: "a\r\n" gives "\r\n" to the inserted lines, while an empty file
  // or one with no line feed gets "\n".
  const char* eol =
      firstEnd != std::string::npos && firstEnd > 0 && old[firstEnd - 1] == '\r' ? "\r\n" : "\n";
  std::string updated;
  bool placed = false;
  for (size_t at = 0; at < old.size();) {
    const size_t end = old.find('\n', at);
    const size_t next = end == std::string::npos ? old.size() : end + 1;
    std::string line = old.substr(at, next - at);
    at = next;
    TipOffsets probe;
    if (!tipOffsetTarget(line.c_str(), probe)) {
      updated += line;
      continue;
    }
    // every line naming a setting gives way, the valid and the ignored alike
    if (!placed) {
      // A last kept line without its line end is ended first, so the settings never run on from
      // it.
      if (!updated.empty() && updated.back() != '\n') updated += eol;
      updated += settings(inches, eol);
      placed = true;
    }
  }
  if (!placed) {
    if (!updated.empty() && updated.back() != '\n') updated += eol;
    updated += settings(inches, eol);
  }

  // The backup is written before the new file, so a failed backup returns with the original
  // untouched.
  if (exists && !saveBytes(path + ".bak", old, error)) return false;
  return saveBytes(path, updated, error);
}
