#include "files/safe_file_writer.h"

#include <errno.h>
#include <unistd.h>

#include "files/file_io.h"

namespace {
constexpr int kUniqueNameAttempts = 100;
}  // namespace

SafeFileWriter::SafeFileWriter(const std::string& path, Temporary temporary)
    : TextOutput([this](std::string_view block) { return take(block); }),
      path_(path),
      kind_(temporary),
      temporary_(path + ".tmp") {}

SafeFileWriter::~SafeFileWriter() {
  if (fd_ >= 0) {
    fileClose(fd_);
    fileRemove(temporary_.c_str());
  }
}

bool SafeFileWriter::open() {
  if (kind_ == Temporary::unique) {
    const std::string stem = path_ + "." + std::to_string(getpid()) + "-";
    errno = EEXIST;
    for (int n = 1; fd_ < 0 && errno == EEXIST && n <= kUniqueNameAttempts; ++n) {
      temporary_ = stem + std::to_string(n) + ".tmp";
      fd_ = fileCreateNew(temporary_.c_str());
    }
  } else {
    fd_ = fileCreateNew(temporary_.c_str());
    // a leftover of an interrupted save (or anything else planted there) is never written
    // through: the name is removed (a link itself, not what it points to) and made anew
    if (fd_ < 0 && errno == EEXIST && fileRemove(temporary_.c_str()))
      fd_ = fileCreateNew(temporary_.c_str());
  }
  if (fd_ < 0) {
    error_ = errno;
    return false;
  }
  // the replaced file's permissions stay: a private file does not become readable to all
  fileCopyPermissions(path_.c_str(), fd_);
  return true;
}

bool SafeFileWriter::take(std::string_view block) {
  // after a failure the rest is dropped (the buffer stops handing blocks over); commit()
  // reports it
  if (fd_ >= 0 && fileWriteAll(fd_, block.data(), block.size())) return true;
  if (error_ == 0) error_ = fd_ >= 0 ? errno : EBADF;
  return false;
}

bool SafeFileWriter::commit() {
  if (fd_ < 0) return false;
  bool failed = !finish();
  const int fd = fd_;
  fd_ = -1;
  if (!fileSyncClose(fd) && !failed) {
    failed = true;
    error_ = errno;
  }
  if (!failed && !fileReplace(temporary_.c_str(), path_.c_str())) {
    failed = true;
    error_ = errno;
  }
  if (failed) {
    fileRemove(temporary_.c_str());
    return false;
  }
  // the rename is an entry of the folder: without this a power cut can undo it
  const std::size_t slash = path_.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path_.substr(0, slash);
  if (!folderSync(folder.c_str())) {
    error_ = errno;
    return false;
  }
  return true;
}
