/*
 * every field method goes through next, which puts a comma before all but a row's first field; end
 * writes the line break and resets first_, so one writer can spell many rows in turn.
 */
#include "files/csv_row.h"

#include "files/csv_field.h"

TextOutput& CsvRowWriter::next() {
  if (!first_) out_.put(',');
  first_ = false;
  return out_;
}

CsvRowWriter& CsvRowWriter::text(std::string_view field) {
  writeCsvField(next(), field);
  return *this;
}

CsvRowWriter& CsvRowWriter::integer(long v) {
  next().integer(v);
  return *this;
}

CsvRowWriter& CsvRowWriter::real(double v) {
  next().real(v);
  return *this;
}

CsvRowWriter& CsvRowWriter::figure(double v, bool has) {
  TextOutput& out = next();
  // without has only the comma is written, so the missing figure still takes its column as an
  // empty field.
  if (has) writeCsvNumber(out, v);
  return *this;
}

CsvRowWriter& CsvRowWriter::empty() {
  next();
  return *this;
}

void CsvRowWriter::end() {
  out_.put('\n');
  first_ = true;
}

void writeCsvRow(TextOutput& out, const std::vector<std::string>& fields) {
  CsvRowWriter row(out);
  for (const std::string& f : fields) row.text(f);
  row.end();
}
