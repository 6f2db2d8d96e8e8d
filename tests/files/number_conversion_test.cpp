// the fast number conversions against the C library they stand in for: "%f" and "%i" on
// writing, atof and atoi (strtol cut to int) on reading, over many values and texts.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

#include "files/number_format.h"
#include "files/number_parse.h"

namespace {
std::string viaFormat(double v) {
  char out[kMaxFormattedNumber];
  return std::string(out, formatFixed6(out, v));
}

std::string viaPrintf(double v) {
  char out[400];
  std::snprintf(out, sizeof out, "%f", v);
  return out;
}

TEST(NumberFormat, MatchesPrintfFixed) {
  std::vector<double> values = {0.0,
                                -0.0,
                                -0.0000001,
                                0.0000005,
                                -0.0000005,
                                0.0000015,
                                0.0000025,
                                1e-7,
                                150,
                                -0.25,
                                DBL_MAX,
                                -DBL_MAX,
                                DBL_MIN,
                                4.9e-324,
                                1e15,
                                123456789.1234565,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(),
                                -std::numeric_limits<double>::quiet_NaN()};
  // exact ties at the seventh decimal: k / 2^7 and k / 2^10 have a 5 there
  for (int k = -300; k <= 300; ++k) {
    values.push_back(k / 128.0);
    values.push_back(k / 1024.0 + 1000);
  }
  // a hair either side of those ties, and the six-decimal values a point file holds
  for (int k = -3000; k <= 3000; ++k)
    for (double tie : {k / 128.0, k / 1024.0 + 1000, k / 64.0 + 123456})
      for (double v = std::nextafter(tie, -HUGE_VAL), i = 0; i < 3;
           ++i, v = std::nextafter(v, HUGE_VAL))
        values.push_back(v);
  for (int k = -100000; k <= 100000; k += 7)
    values.push_back(std::atof(viaPrintf(k * 0.0131).c_str()));
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> mm(-2000, 2000);
  for (int i = 0; i < 200000; ++i) values.push_back(mm(rng));
  for (int i = 0; i < 100000; ++i) {
    double v;
    const std::uint64_t bits = rng();
    std::memcpy(&v, &bits, sizeof v);
    values.push_back(v);
  }
  for (double v : values) ASSERT_EQ(viaFormat(v), viaPrintf(v)) << viaPrintf(v);
}

TEST(NumberFormat, IntegersMatchPrintf) {
  for (long v : {0L, 1L, -1L, 42L, 2147483647L, -2147483647L - 1}) {
    char out[32], expected[32];
    std::snprintf(expected, sizeof expected, "%li", v);
    EXPECT_EQ(std::string(out, formatInteger(out, v)), expected);
  }
}

// random texts built from the pieces numbers are made of, plus formatted values
std::vector<std::string> numberTexts() {
  std::vector<std::string> texts = {
      "", " ", "1e", "1e+", "-", "+5", ".5", "-.5e1", "5.", "0x1p3", "0X1A", "-0x", "inf",
      "-Infinity", "nan", "nan(12)", "1e400", "-1e400", "1e-400", "4.9e-324", "2.4e-324",
      "\t\v\f\r 7", "1,5", "00012.50", "123456789012345678901234567890.123456789",
      "9223372036854775807", "9223372036854775808", "-9223372036854775808", "-9223372036854775809",
      "2147483648", "99999999999999999999999", "0.000000000000000000000000001e30",
      // around the plain-decimal shortcut: 2^53 and past it, 18 and 19 digits
      "9007199254740992", "9007199254740993", "900719925474099.3", "-9007199254740993.0",
      "0.000000000000000001", "0.0000000000000000001", "123456789012345678", "-0.000000", "1.5 ",
      "1.5e3", "1.5x", "00.0000005"};
  const char pieces[] = "0123456789012345678901234567890123456789.-+eExXpP naif \t\r";
  std::mt19937 rng(3);
  for (int i = 0; i < 200000; ++i) {
    std::string s;
    const int n = int(rng() % 24);
    for (int k = 0; k < n; ++k) s += pieces[rng() % (sizeof pieces - 1)];
    texts.push_back(s);
  }
  std::uniform_real_distribution<double> mm(-2000, 2000);
  for (int i = 0; i < 100000; ++i) texts.push_back(viaPrintf(mm(rng)));
  return texts;
}

TEST(NumberParse, MatchesAtofAndAtoi) {
  for (const std::string& s : numberTexts()) {
    const double expected = std::atof(s.c_str());
    const double got = parseReal(s);
    // bit for bit, so -0 and nan are told apart too
    ASSERT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << '"' << s << '"';
    ASSERT_EQ(parseCount(s), int(std::strtol(s.c_str(), nullptr, 10))) << '"' << s << '"';
  }
}

TEST(NumberParse, StopsAtTheEndOfTheTextNotAtATerminator) {
  const std::string line =
      "12.5"
      "99";
  EXPECT_EQ(parseReal(std::string_view(line.data(), 4)), 12.5);
  EXPECT_EQ(parseCount(std::string_view(line.data(), 2)), 12);
}
}  // namespace
