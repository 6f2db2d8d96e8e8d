#include "tools/make_images/tiff_writer.h"

#include <cstdio>

namespace {
enum : uint16_t { kShort = 3, kLong = 4, kRational = 5 };

void put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}
void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

// the whole file as bytes
std::string encodeRgbaTiff(const Canvas& canvas) {
  const uint32_t w = canvas.width(), h = canvas.height(), dataSize = w * h * 4;
  constexpr uint32_t kEntries = 15;
  // layout: header, directory, bits-per-sample values, two resolutions, pixel data
  const uint32_t dirOffset = 8, bitsOffset = dirOffset + 2 + kEntries * 12 + 4;
  const uint32_t xResOffset = bitsOffset + 8, yResOffset = xResOffset + 8,
                 dataOffset = yResOffset + 8;
  std::string out = "II";
  put16(out, 42);
  put32(out, dirOffset);
  put16(out, kEntries);
  auto entry = [&out](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    put16(out, tag);
    put16(out, type);
    put32(out, count);
    if (type == kShort && count == 1) {
      put16(out, value);  // a short sits in the first two bytes of the value field
      put16(out, 0);
    } else {
      put32(out, value);
    }
  };
  entry(256, kLong, 1, w);            // image width
  entry(257, kLong, 1, h);            // image length
  entry(258, kShort, 4, bitsOffset);  // bits per sample: 8, 8, 8, 8
  entry(259, kShort, 1, 1);           // no compression
  entry(262, kShort, 1, 2);           // RGB
  entry(273, kLong, 1, dataOffset);   // the one strip
  entry(274, kShort, 1, 1);           // row 0 is the top, column 0 the left
  entry(277, kShort, 1, 4);           // samples per pixel
  entry(278, kLong, 1, h);            // rows per strip
  entry(279, kLong, 1, dataSize);     // strip byte count
  entry(282, kRational, 1, xResOffset);
  entry(283, kRational, 1, yResOffset);
  entry(284, kShort, 1, 1);  // interleaved samples
  entry(296, kShort, 1, 2);  // resolution in inches
  entry(338, kShort, 1, 2);  // the fourth sample is unassociated alpha
  put32(out, 0);             // no further directory
  for (int i = 0; i < 4; ++i) put16(out, 8);
  for (int i = 0; i < 2; ++i) put32(out, 72), put32(out, 1);
  for (int y = static_cast<int>(h) - 1; y >= 0; --y)
    for (int x = 0; x < static_cast<int>(w); ++x) {
      const Rgba p = canvas.at(x, y);
      out += static_cast<char>(p.r);
      out += static_cast<char>(p.g);
      out += static_cast<char>(p.b);
      out += static_cast<char>(p.a);
    }
  return out;
}

}  // namespace

bool writeRgbaTiff(const std::string& path, const Canvas& canvas) {
  const std::string bytes = encodeRgbaTiff(canvas);
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && written;
}
