#include "files/number_parse.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
// the white space of the C locale, as isspace sees it
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t skipSpace(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  return i;
}
}  // namespace

double parseReal(std::string_view text) {
  const std::size_t start = skipSpace(text);
  const char* p = text.data() + start;
  const char* end = text.data() + text.size();
  double plain;
  if (parsePlainReal(std::string_view(p, std::size_t(end - p)), plain)) return plain;
  // fast path: a plain decimal number; hexadecimal, "inf", "nan", a leading "+" or ".",
  // and values out of range go to strtod itself
  const char* digits = (p < end && *p == '-') ? p + 1 : p;
  if (digits < end && isDigit(*digits) &&
      !(*digits == '0' && digits + 1 < end && (digits[1] == 'x' || digits[1] == 'X'))) {
    double value = 0;
    const auto result = std::from_chars(p, end, value, std::chars_format::general);
    if (result.ec == std::errc()) return value;
  }
  char line[500];
  const std::size_t n = text.size() < sizeof line - 1 ? text.size() : sizeof line - 1;
  std::memcpy(line, text.data(), n);
  line[n] = '\0';
  return std::strtod(line, nullptr);
}

int parseCount(std::string_view text) {
  std::size_t i = skipSpace(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // strtol saturates at the ends of long; the C library's atoi then cuts that to int
  unsigned long magnitude = 0;
  const unsigned long limit = negative ? 0UL - (unsigned long)LONG_MIN : (unsigned long)LONG_MAX;
  bool saturated = false;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    const unsigned digit = unsigned(text[i] - '0');
    if (saturated || magnitude > (limit - digit) / 10) {
      saturated = true;
      continue;
    }
    magnitude = magnitude * 10 + digit;
  }
  if (saturated) magnitude = limit;
  const long value = negative ? long(0UL - magnitude) : long(magnitude);
  return int(value);
}

namespace {
// the rest after white space and one sign
std::string_view afterSign(std::string_view text) {
  text.remove_prefix(skipSpace(text));
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  return text;
}

bool startsWithWord(std::string_view text, const char* word) {
  for (std::size_t i = 0; word[i]; ++i)
    if (i >= text.size() || (text[i] | 0x20) != word[i]) return false;
  return true;
}
}  // namespace

bool startsWithReal(std::string_view text) {
  const std::string_view t = afterSign(text);
  if (!t.empty() && isDigit(t[0])) return true;
  if (t.size() >= 2 && t[0] == '.' && isDigit(t[1])) return true;
  return startsWithWord(t, "inf") || startsWithWord(t, "nan");
}

bool startsWithCount(std::string_view text) {
  const std::string_view t = afterSign(text);
  return !t.empty() && isDigit(t[0]);
}
