#include "files/line_reader.h"

#include <cstring>

#include "files/file_io.h"

namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
}

LineReader::LineReader(int fd) : fd_(fd), buffer_(new char[kBufferSize]) {}

bool LineReader::fill() {
  if (atEnd_) return false;
  std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
  end_ -= begin_;
  begin_ = 0;
  const long n = fileRead(fd_, buffer_.get() + end_, kBufferSize - end_);
  if (n <= 0) {
    atEnd_ = true;
    failed_ = n < 0;
    return false;
  }
  end_ += std::size_t(n);
  return true;
}

bool LineReader::ready() {
  if (begin_ == end_) fill();
  return !failed_;
}

bool LineReader::nextSlowly(std::string_view& line) {
  // a line feed within the first kMaxLine + 1 bytes decides the read; a carriage return
  // before it is dropped first, as a text-mode read would have done
  for (;;) {
    const char* start = buffer_.get() + begin_;
    const std::size_t available = end_ - begin_;
    const std::size_t window = available < kMaxLine + 1 ? available : kMaxLine + 1;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', window));
    if (lf) {
      std::size_t length = std::size_t(lf - start);
      const std::size_t consumed = length + 1;
      if (length > 0 && start[length - 1] == '\r') --length;
      if (length < kMaxLine) {
        line = std::string_view(start, length);
        begin_ += consumed;
        return true;
      }
      // exactly 499 characters: they fill the buffer, the line end comes as an empty line
      line = std::string_view(start, kMaxLine);
      begin_ += kMaxLine;
      return true;
    }
    if (available > kMaxLine) {
      line = std::string_view(start, kMaxLine);
      begin_ += kMaxLine;
      return true;
    }
    if (!fill()) {
      if (available == 0) return false;
      // the last line has no line feed
      line = std::string_view(buffer_.get() + begin_, available);
      begin_ = end_;
      return true;
    }
  }
}
