#pragma once
// one row of a CSV file, field by field: a comma between the fields, a line break at the
// end. every CSV the programs write is written through it, so every field is quoted by one
// rule (files/csv_field.h) and every figure spelled one way.
#include <string>
#include <string_view>
#include <vector>

#include "files/text_output.h"

class CsvRowWriter {
 public:
  explicit CsvRowWriter(TextOutput& out) : out_(out) {}
  CsvRowWriter(const CsvRowWriter&) = delete;
  CsvRowWriter& operator=(const CsvRowWriter&) = delete;

  CsvRowWriter& text(std::string_view field);  // quoted when it must be
  CsvRowWriter& integer(long v);               // "%i"
  CsvRowWriter& real(double v);                // "%f", as the point file writes it
  // a measured figure: "%f", one that is not finite (an overflow) says so; empty when !has
  CsvRowWriter& figure(double v, bool has = true);
  CsvRowWriter& empty();
  void end();  // the line break; the row after it starts afresh

 private:
  TextOutput& next();
  TextOutput& out_;
  bool first_ = true;
};

// a row of texts: a table's header, or a row already spelled out
void writeCsvRow(TextOutput& out, const std::vector<std::string>& fields);
