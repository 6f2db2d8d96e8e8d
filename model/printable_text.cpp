/*
 * Escapes control characters byte by byte, so names and messages cannot steer a terminal.
 */
#include "model/printable_text.h"

#include <cstdio>

namespace {
std::string printable(const std::string& text, bool keepLineFeeds) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass unchanged, so UTF-8 survives; ESC becomes the four characters \x1b.
    if ((byte >= 0x20 && byte != 0x7f) || (keepLineFeeds && c == '\n')) {
      shown += c;
      continue;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
    shown += escaped;
  }
  return shown;
}
}  // namespace

std::string printableName(const std::string& name) { return printable(name, false); }

std::string printableMessage(const std::string& text) { return printable(text, true); }
