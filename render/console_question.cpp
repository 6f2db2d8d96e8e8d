/*
 * Lays out the console's question as a sheet item, then the title and each line as text items, all
 * appended to the overlay items.
 */
#include "render/console_question.h"

#include <algorithm>

#include "render/window_layout.h"

using namespace layout;

void addConsoleQuestion(std::vector<OverlayItem>& items, const std::vector<std::string>& lines,
                        int W, int H, int (*textWidth)(const std::string&)) {
  if (lines.empty()) return;
  const auto widthOf = [&](const std::string& s) {
    return textWidth ? textWidth(s) : kStatusWidthPerChar * int(s.size());
  };
  int widest = widthOf(kQuestionTitle);
  for (const std::string& line : lines) widest = std::max(widest, widthOf(line));
  // One row for the title plus one per line: two lines give three rows, and a sheet three row
  // pitches plus two margins tall.
  const int rows = int(lines.size()) + 1;
  const int top = H - kQuestionTopFromTop;
  const int bottom = top - rows * kQuestionRowPitch - 2 * kQuestionMargin;
  // a narrow window cuts the sheet at its right edge rather than moving it over the cards
  const int right = std::min(W, kQuestionLeft + widest + 2 * kQuestionMargin);
  items.push_back({false, {0, kQuestionLeft, bottom, right, top, 0.85f}, {}});
  const float x = float(kQuestionLeft + kQuestionMargin);
  // The title's baseline sits a margin and one row pitch below the top; each line steps one pitch
  // lower.
  float y = float(top - kQuestionMargin - kQuestionRowPitch + 3);
  items.push_back({true, {}, {x, y, kQuestionTitle, kTextRed}});
  for (const std::string& line : lines) {
    y -= kQuestionRowPitch;
    items.push_back({true, {}, {x, y, line, kTextGrey}});
  }
}
