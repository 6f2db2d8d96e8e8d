/*
 * Escapes text for the report page: html for element text and quoted attributes, scriptJson for
 * the data inside a script element, and asWritten so a number on the page matches its printed
 * form.
 */
#include "tools/stelvane/page_text.h"

#include <cstdio>
#include <cstdlib>

std::string html(const std::string& s) {
  std::string e;
  for (char c : s) switch (c) {
      case '&': e += "&amp;"; break;
      case '<': e += "&lt;"; break;
      case '>': e += "&gt;"; break;
      case '"': e += "&quot;"; break;
      case '\'': e += "&#39;"; break;
      default: e += c;
    }
  return e;
}

std::string scriptJson(const PageData& data) {
  // no indent, and the replace handler turns bytes that are not UTF-8 into U+FFFD instead of
  // throwing
  const std::string text = data.dump(-1, ' ', false, PageData::error_handler_t::replace);
  // outside strings JSON has none of the three: each one is a string's character
  std::string safe;
  safe.reserve(text.size());
  for (char c : text) switch (c) {
      case '<': safe += "\\u003c"; break;
      case '>': safe += "\\u003e"; break;
      case '&': safe += "\\u0026"; break;
      default: safe += c;
    }
  return safe;
}

double asWritten(const char* format, double v) {
  char s[512];
  std::snprintf(s, sizeof s, format, v);
  // with "%.1f", 2.345 prints as "2.3" and comes back as 2.3, so the page and the table agree
  return std::strtod(s, nullptr);
}
