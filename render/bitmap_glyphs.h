#pragma once
// names are held as UTF-8; the window's bitmap font has the Latin-1 characters. this
// gives the glyph codes to draw: a Latin-1 character as itself, the en and em dashes as
// "-", anything else beyond as "?" (one per character), and a byte that is not UTF-8 as it
// stands.
#include <string>

std::string bitmapGlyphs(const std::string& utf8);
