// a CSV field: quoted as RFC 4180 wants, a text a spreadsheet would evaluate behind an
// apostrophe, a number as it is
#include "files/csv_field.h"

#include <gtest/gtest.h>

#include <string>

namespace {
std::string field(const std::string& text) {
  std::string written;
  TextOutput out([&written](std::string_view block) {
    written.append(block);
    return true;
  });
  writeCsvField(out, text);
  out.finish();
  return written;
}
}  // namespace

TEST(CsvField, FormulasBecomeTextAndNumbersStayNumbers) {
  const struct {
    const char* text;
    const char* written;
  } cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"=HYPERLINK(\"x\",\"y\")", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
      {"+1+1", "\"'+1+1\""},
      {"-2+3", "\"'-2+3\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""},
      {"\tx", "\"'\tx\""},
      {"\rx", "\"'\rx\""},
      {"'quoted", "\"''quoted\""},
      {"-", "\"'-\""},
      {"-nan", "\"'-nan\""},
      {"-inf", "\"'-inf\""},
      {"-1e", "\"'-1e\""},
      {"a=1", "a=1"},  // only a leading sign counts
      {"-3.5", "-3.5"},
      {"+2", "+2"},
      {"-0.000", "-0.000"},
      {"-.5", "-.5"},
      {"1e-3", "1e-3"},
      {"-2.5E+10", "-2.5E+10"},
  };
  for (const auto& c : cases) EXPECT_EQ(field(c.text), c.written) << c.text;
}
