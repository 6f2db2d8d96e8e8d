#include "files/safe_file_writer.h"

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
  fd_ = fileCreate(temporary_.c_str());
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
  if (!failed_ && fd_ >= 0 && !fileWriteAll(fd_, buffer_.get(), used_)) failed_ = true;
  used_ = 0;
}

bool SafeFileWriter::commit() {
  if (fd_ < 0) return false;
  flush();
  const int fd = fd_;
  fd_ = -1;
  if (!fileSyncClose(fd)) failed_ = true;
  if (!failed_ && fileReplace(temporary_.c_str(), path_.c_str())) return true;
  fileRemove(temporary_.c_str());
  return false;
}
