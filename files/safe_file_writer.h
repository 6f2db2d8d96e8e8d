#pragma once
// writes a file so that a failed or interrupted save never costs the previous copy: the
// bytes go to "<path>.tmp" in the same folder, created new (a stray one from an earlier
// crash, or a planted link, is removed, never written through), are flushed to the device
// and only then renamed over the path; then the folder is synced, so the rename survives
// a power cut. every failure on the way (no room, a write or close error, a folder that
// cannot be written) makes commit() false, with error() telling why, and leaves the old
// file untouched.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "files/number_format.h"

class SafeFileWriter {
 public:
  explicit SafeFileWriter(const std::string& path);
  ~SafeFileWriter();  // an unfinished temporary file is removed
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  bool open();  // false when the temporary file cannot be created

  void text(std::string_view s);
  void put(char c) {
    room(1);
    buffer_[used_++] = c;
  }
  void real(double v) {  // "%f"
    room(kMaxFormattedNumber);
    used_ = std::size_t(formatFixed6(buffer_.get() + used_, v) - buffer_.get());
  }
  void integer(long v) {  // "%i"
    room(32);
    used_ = std::size_t(formatInteger(buffer_.get() + used_, v) - buffer_.get());
  }

  // writes the rest, flushes, closes and renames; true only when all of it succeeded
  bool commit();

  const std::string& temporaryPath() const { return temporary_; }
  int error() const { return error_; }  // errno of the first failure, 0 before one

 private:
  void room(std::size_t n) {
    if (used_ + n > kCapacity) flush();
  }
  void flush();

  static constexpr std::size_t kCapacity = 256 * 1024;
  std::string path_;
  std::string temporary_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  int fd_ = -1;
  bool failed_ = false;
  int error_ = 0;
};
