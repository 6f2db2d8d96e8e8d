#pragma once
// fixed-width little-endian fields for the binary exports, whatever the host's byte order
#include <cstdint>
#include <cstring>
#include <string_view>

#include "files/text_output.h"

inline void putLittleEndian(TextOutput& out, std::uint32_t v, int bytes) {
  char b[4];
  for (int i = 0; i < bytes; ++i) b[i] = char((v >> (8 * i)) & 0xff);
  out.text(std::string_view(b, std::size_t(bytes)));
}
inline void putInt16(TextOutput& out, std::int16_t v) { putLittleEndian(out, std::uint16_t(v), 2); }
inline void putInt32(TextOutput& out, std::int32_t v) { putLittleEndian(out, std::uint32_t(v), 4); }
inline void putFloat32(TextOutput& out, float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  putLittleEndian(out, bits, 4);
}
// a text in a field of `width` bytes, cut to width - 1 and padded with zero bytes
inline void putFixedText(TextOutput& out, std::string_view s, std::size_t width) {
  if (s.size() >= width) s = s.substr(0, width - 1);
  out.text(s);
  for (std::size_t i = s.size(); i < width; ++i) out.put('\0');
}
inline void putZeros(TextOutput& out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out.put('\0');
}
