#pragma once
// one CSV field as RFC 4180 wants it: quoted, with inner quotes doubled, when it holds a
// comma, a quote or a line break; as it is otherwise
#include <string_view>

#include "files/text_output.h"

inline void writeCsvField(TextOutput& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.text(field);
    return;
  }
  out.put('"');
  for (char c : field) {
    if (c == '"') out.put('"');
    out.put(c);
  }
  out.put('"');
}
