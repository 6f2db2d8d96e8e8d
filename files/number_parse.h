#pragma once
// the point-file reader's number rules: a line is read like atof or atoi would read it
// (leading white space skipped, parsing stops at the first character that cannot continue
// the number, no number gives 0). the text need not be terminated.
#include <string_view>

// like atof on the text; at most 499 characters (one line of the reader)
double parseReal(std::string_view text);

// the files' own layout only: [-]digits[.digits] and nothing else, at most 18 digits below
// 2^53 in all. true with the value strtod gives; false for anything else (which parseReal
// then reads), so a loader can take the usual line without the general rules
bool parsePlainReal(std::string_view text, double& value);

// like atoi on the text: the value of strtol, cut to int as the C library does
int parseCount(std::string_view text);

// whether a line holds a number where one belongs: after white space and a sign, a digit
// (for a real also a point and a digit, or "inf" / "nan", which are then not finite).
// a line without one would read as 0, which no point file writes.
bool startsWithReal(std::string_view text);
bool startsWithCount(std::string_view text);
