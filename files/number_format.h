#pragma once
// the file formats' number conversions, byte for byte those of printf "%f" and "%i",
// without printf's cost per value.

// room that one formatted value can take ("%f" of the largest double has 316 characters)
constexpr int kMaxFormattedNumber = 330;

// writes v as "%f" does (six decimals, no exponent, "inf", "-nan", ...); returns the end.
// out must have kMaxFormattedNumber bytes of room.
char* formatFixed6(char* out, double v);

// writes v as "%i" does; returns the end
char* formatInteger(char* out, long v);
