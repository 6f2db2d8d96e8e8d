/*
 * maps a format's name, or the extension of a path, to an export format whatever its case; any
 * other name gives no format.
 */
#include "files/export_formats.h"

#include <algorithm>
#include <cctype>

namespace {
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}
}  // namespace

std::optional<ExportFormat> formatFromName(const std::string& name) {
  const std::string n = lower(name);
  if (n == "csv") return ExportFormat::csv;
  if (n == "obj") return ExportFormat::obj;
  if (n == "vtp") return ExportFormat::vtp;
  if (n == "tck") return ExportFormat::tck;
  if (n == "trk") return ExportFormat::trk;
  return std::nullopt;
}

std::optional<ExportFormat> formatFromExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // a dot before the last slash belongs to a folder, so "a.b/c" has no extension; "x." passes an
  // empty name on and so gets no format.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
  return formatFromName(path.substr(dot + 1));
}
