/*
 * saves landmarks as CSV through the safe writer (a header row, then a name and three coordinates
 * per row) and reads them back, refusing a file whose header or any row does not fit; a refused
 * read leaves the landmarks empty.
 */
#include "files/landmark_file.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "files/csv_reader.h"
#include "files/csv_row.h"
#include "files/file_io.h"
#include "files/safe_file_writer.h"

std::string landmarkPathBeside(const std::string& pointFile) {
  const std::size_t slash = pointFile.rfind('/');
  const std::size_t dot = pointFile.rfind('.');
  // a dot is a suffix only after the last slash and not as its name's first character, so
  // "a/.hidden" gives "a/.hidden.landmarks.csv" and "a.b/c" keeps its whole name.
  const bool suffix = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (suffix ? pointFile.substr(0, dot) : pointFile) + ".landmarks.csv";
}

bool writeLandmarkFile(const std::string& path, const Landmarks& landmarks, int* error) {
  SafeFileWriter out(path);
  bool ok = out.open();
  if (ok) {
    writeCsvRow(out, {"name", "x_mm", "y_mm", "z_mm"});
    for (const Landmark& l : landmarks)
      CsvRowWriter(out).text(l.name).real(l.point.x).real(l.point.y).real(l.point.z).end();
    ok = out.commit();
  }
  // error is set only on failure, from the writer's errno, whether open or commit failed.
  if (!ok && error) *error = out.error();
  return ok;
}

LandmarkRead readLandmarkFile(const std::string& path, Landmarks& landmarks, std::string& reason) {
  landmarks.clear();
  if (!fileExists(path.c_str())) return LandmarkRead::none;
  const CsvTable t = readCsvFile(path);
  const auto refuse = [&](std::size_t row, const std::string& why) {
    landmarks.clear();
    reason = row ? "row " + std::to_string(row) + ": " + why : why;
    return LandmarkRead::refused;
  };
  if (!t.ok) return refuse(t.badRow, t.reason);
  // only the header's first field is checked by name; the other three only by count.
  if (t.rows.empty() || t.rows[0].fields.size() != 4 || t.rows[0].fields[0] != "name")
    return refuse(1, "not a landmark file (its first row is not name,x_mm,y_mm,z_mm)");
  for (std::size_t i = 1; i < t.rows.size(); ++i) {
    const CsvRow& r = t.rows[i];
    if (r.fields.size() != 4 || r.fields[0].empty())
      return refuse(r.number, "a landmark is a name and three coordinates");
    Landmark l{r.fields[0], {}};
    double* xyz[] = {&l.point.x, &l.point.y, &l.point.z};
    for (int k = 0; k < 3; ++k) {
      const std::string& s = r.fields[std::size_t(k) + 1];
      char* end = nullptr;
      *xyz[k] = std::strtod(s.c_str(), &end);
      // strtod must take the whole field: "1.5mm" stops at "m" and is refused, as are "" and the
      // fully parsed "inf" and "nan".
      if (s.empty() || *end != '\0' || !std::isfinite(*xyz[k]))
        return refuse(r.number, "\"" + s + "\" is not a coordinate");
    }
    landmarks.push_back(l);
  }
  return LandmarkRead::read;
}
