#include "tools/stelvane/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/file_io.h"
#include "tools/stelvane/command_line.h"

bool writeOutput(const std::string& path, const std::function<void(TextOutput&)>& write) {
  const bool toStandardOutput = path == "-";
  const std::string name = toStandardOutput ? "standard output" : path;
  const int fd =
      toStandardOutput ? 1 : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    reportError(name, std::strerror(errno));
    return false;
  }
  int error = 0;
  TextOutput out([fd, &error](std::string_view block) {
    if (fileWriteAll(fd, block.data(), block.size())) return true;
    error = errno;
    return false;
  });
  write(out);
  bool written = out.finish();
  if (!toStandardOutput) {
    // only a file of our making is taken back: never a device, a pipe or the like
    struct stat st;
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (::close(fd) != 0 && written) {
      error = errno;
      written = false;
    }
    if (!written && regular) fileRemove(path.c_str());
  }
  if (!written) reportError(name, std::strerror(error));
  return written;
}
