#pragma once
// a CSV table as a spreadsheet writes it (RFC 4180): fields split at commas, quoted fields
// with doubled quotes and line breaks inside, CR LF or LF line ends, UTF-8 with or without
// the byte-order mark a spreadsheet puts first. rows in which every field is empty (a
// spreadsheet's trailing rows) are left out; each row keeps its number as the spreadsheet
// shows it (the first row is 1).
#include <string>
#include <vector>

struct CsvRow {
  std::size_t number = 0;
  std::vector<std::string> fields;
};

struct CsvTable {
  std::vector<CsvRow> rows;
  bool ok = false;
  std::size_t badRow = 0;  // the row of the fault when not ok (0: the whole text)
  std::string reason;
};

// the text's rows; not ok for a quote left open, text after a closing quote, or bytes that
// are not UTF-8
CsvTable parseCsv(const std::string& text);

// the whole file as a table; not ok, with the reason, when it cannot be read
CsvTable readCsvFile(const std::string& path);
