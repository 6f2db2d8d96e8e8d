#pragma once
// the one buffered writer: text, numbers as the point file writes them ("%f", "%i") or in
// their shortest exact form, handed to a sink in large blocks. the point files, the scene
// file and the tip-offset file write through it by way of SafeFileWriter (which replaces
// a file in one step); the companion's outputs through writeOutput (tools/stelvane/output_file.h).
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "files/number_format.h"

class TextOutput {
 public:
  // takes one block at a time; false when it could not take it
  using Sink = std::function<bool(std::string_view)>;

  explicit TextOutput(Sink sink);
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  void text(std::string_view s);
  void put(char c) {
    room(1);
    buffer_[used_++] = c;
  }
  void real(double v) {  // "%f", as the point file writes it
    room(kMaxFormattedNumber);
    used_ = std::size_t(formatFixed6(buffer_.get() + used_, v) - buffer_.get());
  }
  void integer(long v) {  // "%i"
    room(32);
    used_ = std::size_t(formatInteger(buffer_.get() + used_, v) - buffer_.get());
  }
  void shortest(double v);  // the shortest text that reads back as v
  // "x<sep>y<sep>z\n", each as real() writes it: one point's line in every text format
  void point(double x, double y, double z, char separator) {
    real(x);
    put(separator);
    real(y);
    put(separator);
    real(z);
    put('\n');
  }

  // hands the rest to the sink; true when every block was taken. once the sink refused a
  // block, the blocks after it are dropped
  bool finish();

 private:
  void room(std::size_t n) {
    if (used_ + n > kCapacity) flush();
  }
  void flush();

  static constexpr std::size_t kCapacity = 256 * 1024;
  Sink sink_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
};
