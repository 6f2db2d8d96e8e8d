/*
 * draws a seven-row bitmap font, turned so that the text reads upwards with the letters' tops to
 * the left. glyphWidth trims each letter to its inked columns. upwardTextLength and drawUpwardText
 * use the same advance of that width plus one blank column, times scale, so a length measured
 * first says where the drawing ends. characters with no glyph are skipped by both.
 */
#include "tools/make_images/pixel_font.h"

#include <cstring>

namespace {
struct Glyph {
  char letter;
  const char* rows[7];  // top row first; '#' is ink
};

const Glyph kGlyphs[] = {
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."}},
    {'t', {".#...", ".#...", "###..", ".#...", ".#...", ".#..#", "..##."}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
    {'l', {"##...", ".#...", ".#...", ".#...", ".#...", ".#...", "###.."}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
    {'n', {".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"}},
};

const Glyph* glyphFor(char c) {
  for (const Glyph& g : kGlyphs)
    if (g.letter == c) return &g;
  return nullptr;
}

// columns actually inked, so narrow letters take less room
int glyphWidth(const Glyph& g) {
  int w = 0;
  for (const char* row : g.rows)
    for (int i = 0; row[i]; ++i)
      if (row[i] == '#' && i + 1 > w) w = i + 1;
  return w;
}
}  // namespace

int upwardTextLength(const std::string& text, int scale) {
  int units = 0, count = 0;
  for (char c : text)
    if (const Glyph* g = glyphFor(c)) units += glyphWidth(*g), ++count;
  // the count - 1 blank columns fall between letters, with none after the last. widths 5 and 3 at
  // scale 2 give (8 + 1) * 2 = 18.
  return count ? (units + count - 1) * scale : 0;
}

int drawUpwardText(Canvas& canvas, const std::string& text, int baselineX, int startY, int scale,
                   Rgba colour) {
  int y = startY;
  for (char c : text) {
    const Glyph* g = glyphFor(c);
    if (!g) continue;
    for (int row = 0; row < 7; ++row)
      for (int col = 0; g->rows[row][col]; ++col) {
        if (g->rows[row][col] != '#') continue;
        // reading direction goes up; the letters' tops point left
        const int up = 6 - row;
        for (int j = 0; j < scale; ++j)
          for (int i = 0; i < scale; ++i)
            canvas.blendPixel(baselineX - (up + 1) * scale + i, y + col * scale + j, colour);
      }
    y += (glyphWidth(*g) + 1) * scale;
  }
  // drops the gap after the last letter, so when any glyph is drawn the result is startY +
  // upwardTextLength(text, scale).
  return y - scale;
}
