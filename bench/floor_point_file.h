#pragma once
// the floors' own point-file reader and number formatter, shared by the benchmarks: the
// fastest means found here of reading a point file into model-shaped vectors and of
// writing "%f", written for the benchmarks alone (not the project's reader or writer)
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/number_format.h"
#include "model/muscle/muscle.h"

// "%f" of v when |v| < 1e9 and a·10⁶ is not within its own rounding error of a tie, by
// integer arithmetic and a table of digit pairs; anything else to formatFixed6
inline char* floorFixed6(char* out, double v) {
  static const char* const kPairs =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  const double a = std::fabs(v);
  if (!(a < 1e9)) return formatFixed6(out, v);
  const double scaled = a * 1e6;
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) <= scaled * 0x1p-51) return formatFixed6(out, v);
  const std::uint64_t n = std::uint64_t(whole) + (fraction > 0.5 ? 1 : 0);
  if (std::signbit(v)) *out++ = '-';
  std::uint32_t integral = std::uint32_t(n / 1000000), decimals = std::uint32_t(n % 1000000);
  char digits[10];
  int i = 10;
  while (integral >= 100) {
    i -= 2;
    std::memcpy(digits + i, kPairs + 2 * (integral % 100), 2);
    integral /= 100;
  }
  if (integral >= 10) {
    i -= 2;
    std::memcpy(digits + i, kPairs + 2 * integral, 2);
  } else {
    digits[--i] = char('0' + integral);
  }
  std::memcpy(out, digits + i, std::size_t(10 - i));
  out += 10 - i;
  *out = '.';
  std::memcpy(out + 1, kPairs + 2 * (decimals / 10000), 2);
  std::memcpy(out + 3, kPairs + 2 * (decimals / 100 % 100), 2);
  std::memcpy(out + 5, kPairs + 2 * (decimals % 100), 2);
  return out + 7;
}

// the file's lines from 256 KiB block reads; a line cut by the block's end is moved to
// the front before the next read
class FloorLines {
 public:
  explicit FloorLines(int fd) : fd_(fd), buffer_(new char[kBlock]) {}
  std::string_view next() {
    for (;;) {
      const char* lf =
          static_cast<const char*>(std::memchr(buffer_.get() + begin_, '\n', end_ - begin_));
      if (lf) {
        std::string_view line(buffer_.get() + begin_, std::size_t(lf - buffer_.get()) - begin_);
        begin_ = std::size_t(lf - buffer_.get()) + 1;
        return line;
      }
      std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
      end_ -= begin_, begin_ = 0;
      const ssize_t n = read(fd_, buffer_.get() + end_, kBlock - end_);
      if (n <= 0) std::abort();  // the bench's own files are complete
      end_ += std::size_t(n);
    }
  }

 private:
  static constexpr std::size_t kBlock = 256 * 1024;
  int fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0, end_ = 0;
};

// [-]digits.digits as one integer divided by a power of ten: one correctly rounded
// division of two exact doubles, so what strtod gives; anything else to strtod itself
inline double floorReal(std::string_view s) {
  static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                   1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
  const char *p = s.data(), *end = p + s.size();
  const bool negative = p < end && *p == '-';
  p += negative;
  std::uint64_t m = 0;
  const char* q = p;
  while (q < end && unsigned(*q - '0') < 10) m = m * 10 + unsigned(*q++ - '0');
  int digits = int(q - p), decimals = 0;
  if (q < end && *q == '.') {
    const char* first = ++q;
    while (q < end && unsigned(*q - '0') < 10) m = m * 10 + unsigned(*q++ - '0');
    decimals = int(q - first);
    digits += decimals;
  }
  if (digits == 0 || q != end || digits > 18 || m > (std::uint64_t(1) << 53))
    return std::strtod(std::string(s).c_str(), nullptr);
  const double magnitude = double(m) / kPowers[decimals];
  return negative ? -magnitude : magnitude;
}

inline int floorCount(std::string_view s) {
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

// the model's shape without its bookkeeping: heads of layers of fibres of points
using FloorLayer = std::vector<Fibre>;
using FloorHead = std::vector<FloorLayer>;
struct FloorModel {
  Point3 centre;
  std::string name;
  std::vector<std::string> headNames;
  std::vector<std::vector<std::array<Point3, 3>>> references;
  std::vector<FloorHead> heads;
};

// the whole file into a FloorModel
inline FloorModel floorLoad(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) std::abort();
  FloorLines in(fd);
  FloorModel model;
  auto point = [&] {
    Point3 p;
    p.x = floorReal(in.next()), p.y = floorReal(in.next()), p.z = floorReal(in.next());
    return p;
  };
  model.centre = point();
  model.name = in.next();
  model.heads.resize(std::size_t(floorCount(in.next())));
  model.references.resize(model.heads.size());
  for (std::size_t h = 0; h < model.heads.size(); ++h) {
    model.headNames.emplace_back(in.next());
    model.heads[h].resize(std::size_t(floorCount(in.next())));
    model.references[h].resize(model.heads[h].size());
    for (std::size_t l = 0; l < model.heads[h].size(); ++l) {
      model.heads[h][l].resize(std::size_t(floorCount(in.next())));
      for (Point3& r : model.references[h][l]) r = point();
      for (Fibre& fibre : model.heads[h][l]) {
        fibre.resize(std::size_t(floorCount(in.next())));
        for (Point3& p : fibre) p = point();
      }
    }
  }
  close(fd);
  return model;
}
