#include "files/safe_file_writer.h"

#include <errno.h>

#include <algorithm>
#include <cstring>

#include "files/file_io.h"

SafeFileWriter::SafeFileWriter(const std::string& path)
    : path_(path), temporary_(path + ".tmp"), buffer_(new char[kCapacity]) {}

SafeFileWriter::~SafeFileWriter() {
  if (fd_ >= 0) {
    fileClose(fd_);
    fileRemove(temporary_.c_str());
  }
}

bool SafeFileWriter::open() {
  fd_ = fileCreateNew(temporary_.c_str());
  // a leftover of an interrupted save (or anything else planted there) is never written
  // through: the name is removed (a link itself, not what it points to) and made anew
  if (fd_ < 0 && errno == EEXIST && fileRemove(temporary_.c_str()))
    fd_ = fileCreateNew(temporary_.c_str());
  if (fd_ < 0) error_ = errno;
  return fd_ >= 0;
}

void SafeFileWriter::text(std::string_view s) {
  while (!s.empty()) {
    room(1);
    const std::size_t n = std::min(s.size(), kCapacity - used_);
    std::memcpy(buffer_.get() + used_, s.data(), n);
    used_ += n;
    s.remove_prefix(n);
  }
}

void SafeFileWriter::flush() {
  // after a failure the rest is dropped: commit() reports it
  if (!failed_ && fd_ >= 0 && !fileWriteAll(fd_, buffer_.get(), used_)) {
    failed_ = true;
    error_ = errno;
  }
  used_ = 0;
}

bool SafeFileWriter::commit() {
  if (fd_ < 0) return false;
  flush();
  const int fd = fd_;
  fd_ = -1;
  if (!fileSyncClose(fd) && !failed_) {
    failed_ = true;
    error_ = errno;
  }
  if (!failed_ && !fileReplace(temporary_.c_str(), path_.c_str())) {
    failed_ = true;
    error_ = errno;
  }
  if (failed_) {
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
