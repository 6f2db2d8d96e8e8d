#pragma once
// one CSV field as RFC 4180 wants it: quoted, with inner quotes doubled, when it holds a
// comma, a quote or a line break; as it is otherwise. a text a spreadsheet would take for a
// formula (=, +, -, @, tab or carriage return first) is written quoted behind an apostrophe,
// which spreadsheets show as text; a field that starts with an apostrophe gets one more, so
// removing one leading apostrophe always gives the text back. numbers stay as they are.
#include <cctype>
#include <cmath>
#include <string_view>

#include "files/text_output.h"

// a plain decimal number: [+-]digits[.digits][e[+-]digits], as the tables write numbers
inline bool csvNumber(std::string_view s) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t from = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    return i - from;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == s.size();
}

// true when a spreadsheet opening the file would evaluate the field
inline bool csvFormulaLike(std::string_view field) {
  if (field.empty() || csvNumber(field)) return false;
  const char c = field.front();
  return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r' || c == '\'';
}

inline void writeCsvField(TextOutput& out, std::string_view field) {
  const bool formula = csvFormulaLike(field);
  if (!formula && field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.text(field);
    return;
  }
  out.put('"');
  if (formula) out.put('\'');
  for (char c : field) {
    if (c == '"') out.put('"');
    out.put(c);
  }
  out.put('"');
}

// a number as the point file writes it ("%f"); one that is not finite (an overflow) is no
// figure, and says so
inline void writeCsvNumber(TextOutput& out, double v) {
  if (std::isfinite(v))
    out.real(v);
  else
    out.text("n/a: not a finite number");
}
