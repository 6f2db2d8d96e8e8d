/*
 * Gathers output in one 256 KiB buffer and passes it to the sink when the next piece might not
 * fit; once the sink refuses, later blocks are discarded unsent and finish reports the refusal.
 */
#include "files/text_output.h"

#include <charconv>
#include <cmath>
#include <cstring>

TextOutput::TextOutput(Sink sink) : sink_(std::move(sink)), buffer_(new char[kCapacity]) {}

void TextOutput::text(std::string_view s) {
  while (!s.empty()) {
    if (used_ == kCapacity) flush();
    const std::size_t n = std::min(s.size(), kCapacity - used_);
    std::memcpy(buffer_.get() + used_, s.data(), n);
    used_ += n;
    s.remove_prefix(n);
  }
}

void TextOutput::shortest(double v) {
  if (!std::isfinite(v)) {  // the exports never hold one, but say so plainly if they do
    text(std::isnan(v) ? "nan" : (v < 0 ? "-inf" : "inf"));
    return;
  }
  room(32);
  // room(32) leaves space for any shortest double, so the end pointer from to_chars becomes the
  // new fill level.
  used_ = std::size_t(std::to_chars(buffer_.get() + used_, buffer_.get() + kCapacity, v).ptr -
                      buffer_.get());
}

void TextOutput::flush() {
  if (used_ && !failed_ && !sink_(std::string_view(buffer_.get(), used_))) failed_ = true;
  used_ = 0;
}

bool TextOutput::finish() {
  flush();
  return !failed_;
}
