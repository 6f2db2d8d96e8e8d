#pragma once
// reads a text file line by line with the rules of a 500-character line buffer: one read
// takes at most 499 characters, the rest of a longer line comes with the next read; the
// line feed ends a line and is not part of it, nor is a carriage return right before it.
// the file is read in large blocks, so memory stays small whatever the file holds.
#include <cstring>
#include <memory>
#include <string_view>

class LineReader {
 public:
  explicit LineReader(int fd);  // does not take ownership of fd

  // the next line, valid until the next call; false at the end of the data or on an error
  bool next(std::string_view& line) {
    // the usual case inline: a short line ending in a bare line feed within the block
    const char* start = buffer_.get() + begin_;
    const std::size_t available = end_ - begin_;
    const void* lf = std::memchr(start, '\n', available < kMaxLine ? available : kMaxLine);
    if (lf) {
      const std::size_t length = std::size_t(static_cast<const char*>(lf) - start);
      if (length == 0 || start[length - 1] != '\r') {
        line = std::string_view(start, length);
        begin_ += length + 1;
        return true;
      }
    }
    return nextSlowly(line);
  }

  // reads the first block unless there is data already; false on a read error
  bool ready();

  // true when reading stopped on an error rather than at the end of the file
  bool failed() const { return failed_; }

  static constexpr std::size_t kMaxLine = 499;

 private:
  bool nextSlowly(std::string_view& line);  // every other case: long lines, cr, a refill
  bool fill();  // moves the unread rest to the front and reads more; false when none came

  int fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool atEnd_ = false;
  bool failed_ = false;
};
