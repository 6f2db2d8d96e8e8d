#include "tools/stelvane/output_file.h"

#include <cerrno>
#include <cstring>

#include "files/file_io.h"
#include "files/safe_file_writer.h"
#include "tools/stelvane/command_line.h"

namespace {
constexpr int kStandardOutput = 1;

// standard output, a device or a pipe: the bytes go straight to the descriptor
bool writeThrough(int fd, const std::function<void(TextOutput&)>& write, int& error) {
  TextOutput out([fd, &error](std::string_view block) {
    if (fileWriteAll(fd, block.data(), block.size())) return true;
    error = errno;
    return false;
  });
  write(out);
  return out.finish();
}

bool writeToStandardOutput(const std::function<void(TextOutput&)>& write) {
  int error = 0;
  if (writeThrough(kStandardOutput, write, error)) return true;
  reportError("standard output", std::strerror(error));
  return false;
}

bool writeToDevice(const std::string& path, const std::function<void(TextOutput&)>& write) {
  const int fd = fileOpenWriteExisting(path.c_str());
  if (fd < 0) {
    reportError(path, std::strerror(errno));
    return false;
  }
  int error = 0;
  const bool written = writeThrough(fd, write, error);
  fileClose(fd);
  if (!written) reportError(path, std::strerror(error));
  return written;
}

bool writeToFile(const std::string& path, const std::function<void(TextOutput&)>& write) {
  // through a link: the file it points at is the one replaced, and the link stays
  const std::string resolved = fileResolvedPath(path.c_str());
  SafeFileWriter out(resolved.empty() ? path : resolved, SafeFileWriter::Temporary::unique);
  if (!out.open()) {
    reportError(path, std::strerror(out.error()));
    return false;
  }
  write(out);
  if (!out.commit()) {
    reportError(path, std::strerror(out.error()));
    return false;
  }
  return true;
}
}  // namespace

bool writeOutput(const std::string& path, const std::function<void(TextOutput&)>& write) {
  if (path == "-") return writeToStandardOutput(write);
  if (fileKind(path.c_str()) == FileKind::other) return writeToDevice(path, write);
  return writeToFile(path, write);
}
