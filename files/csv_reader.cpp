/*
 * Parses CSV text into rows of fields, keeping the file line each row starts on so a bad row can
 * be named. One pass validates UTF-8 as it goes, handles quoted fields with doubled quotes and
 * embedded line breaks, and drops rows whose fields are all blank. readCsvFile reads the whole
 * file before parsing.
 */
#include "files/csv_reader.h"

#include <cerrno>
#include <cstring>

#include "files/file_io.h"

namespace {
// the length of the UTF-8 character at s[i], or 0 when the bytes there are not one
std::size_t utf8Length(const std::string& s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The lead byte decides the length: 0xxxxxxx one, 110xxxxx two, 1110xxxx three, 11110xxx four; a
  // lone continuation byte gives 0.
  std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  // C0 and C1 could only begin overlong forms, and leads above F4 pass U+10FFFF; a sequence cut
  // off by the end also fails.
  if (n == 0 || b == 0xC0 || b == 0xC1 || b > 0xF4 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return n;
}

bool allEmpty(const std::vector<std::string>& fields) {
  for (const std::string& f : fields)
    if (f.find_first_not_of(" \t") != std::string::npos) return false;
  return true;
}
}  // namespace

CsvTable parseCsv(const std::string& text) {
  CsvTable t;
  std::size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  std::size_t row = 1;
  const auto fail = [&](const std::string& reason) {
    t.badRow = row;
    t.reason = reason;
    return t;
  };
  CsvRow current{row, {""}};
  bool quoted = false, closed = false;  // inside quotes; just after a closing quote
  std::size_t lineBreaks = 0;           // inside quotes: the row ends that many lines later
  const auto endRow = [&] {
    // A blank row, or one of only spaces and tabs, is dropped but still advances the line count.
    if (!allEmpty(current.fields)) t.rows.push_back(std::move(current));
    row += 1 + lineBreaks;
    lineBreaks = 0;
    current = CsvRow{row, {""}};
  };
  while (i < text.size()) {
    const char c = text[i];
    const std::size_t n = utf8Length(text, i);
    if (n == 0) return fail("bytes that are not UTF-8: save the table as \"CSV UTF-8\"");
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        current.fields.back() += '"';
        i += 2;
        continue;
      }
      if (c == '"') {
        quoted = false;
        closed = true;
      } else {
        if (c == '\n') ++lineBreaks;
        current.fields.back().append(text, i, n);
      }
      i += n;
      continue;
    }
    if (c == ',') {
      current.fields.emplace_back();
      closed = false;
    } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      if (c == '\r') ++i;
      endRow();
      closed = false;
    } else if (closed) {
      return fail("text after a closing quote");
    } else if (c == '"' && current.fields.back().empty()) {
      quoted = true;
    } else {
      current.fields.back().append(text, i, n);
    }
    i += n;
  }
  if (quoted) return fail("a quote that is never closed");
  endRow();
  t.ok = true;
  return t;
}

CsvTable readCsvFile(const std::string& path) {
  CsvTable t;
  bool notRegular = false;
  const int fd = fileOpenRead(path.c_str(), &notRegular);
  if (fd < 0) {
    t.reason = notRegular ? "not a regular file" : std::strerror(errno);
    return t;
  }
  std::string text;
  char buffer[65536];
  long n;
  while ((n = fileRead(fd, buffer, sizeof buffer)) > 0) text.append(buffer, std::size_t(n));
  // errno is saved before fileClose, which could change it.
  const int error = errno;
  fileClose(fd);
  if (n < 0) {
    t.reason = std::strerror(error);
    return t;
  }
  return parseCsv(text);
}
