/*
 * keeps the key help as one table of key and meaning pairs and lays it out as a centred sheet: a
 * plain quad first, then each row's two texts in two columns, the top row first.
 */
#include "render/key_overlay.h"

#include "render/window_layout.h"

using namespace layout;

const std::vector<KeyHelpRow>& keyHelpRows() {
  // a function-local static, built on the first call and shared by reference after that; the first
  // row is the title, with an empty second text.
  static const std::vector<KeyHelpRow> rows = {
      {"Keys (any key closes this)", ""},
      {"Arm button 1", "capture a point (or the next reference point)"},
      {"Arm button 2", "finish the fibre, open the next, save"},
      {"Left / Right", "previous / next fibre"},
      {"Up / Down", "previous / next layer"},
      {"Tab", "next head"},
      {"Backspace", "delete the last point of the fibre"},
      {"Delete", "delete the current fibre"},
      {"Shift+Delete", "delete the current layer (press twice)"},
      {"Ctrl+Delete", "delete the current head (press twice)"},
      {"Ctrl+Up / Ctrl+Down", "move the fibre to the previous / next layer"},
      {"Ctrl+Z", "undo"},
      {"Ctrl+Y, Ctrl+Shift+Z", "redo"},
      {"H", "add a head (asks for its name)"},
      {"L", "add a layer"},
      {"N", "rename the current head"},
      {"M", "rename the muscle"},
      {"F", "enter the layer's three reference points"},
      {"K", "touch a landmark (origin, insertion, ...)"},
      {"C", "centre the view on the stylus tip"},
      {"V", "fit the whole muscle in view"},
      {"S", "save recover1.raw"},
      {"E", "export the scene file"},
      {"R", "load a point file"},
      {"F1, ?", "show these keys"},
      {"In a text panel", "Enter commits, Escape leaves, Backspace edits"},
      {"Tab, Ctrl+U (panel)", "complete a file name, clear the line"},
      {"Mouse", "left: orbit, middle: pan, right: zoom"},
  };
  return rows;
}

void addKeyOverlay(std::vector<OverlayItem>& items, int W, int H) {
  const std::vector<KeyHelpRow>& rows = keyHelpRows();
  // the sheet's height grows with the table: 28 rows at kKeyOverlayRowPitch each, plus one margin
  // above and one below.
  const int height = kKeyOverlayRowPitch * int(rows.size()) + 2 * kKeyOverlayMargin;
  const int left = (W - kKeyOverlayWidth) / 2, bottom = (H - height) / 2;
  // texture 0 draws a plain rectangle, here at 0.9 alpha; it goes in before the rows so they are
  // drawn over it.
  items.push_back({false, {0, left, bottom, left + kKeyOverlayWidth, bottom + height, 0.9f}, {}});
  // the first row on top; each baseline a little above its row's bottom
  int y = bottom + height - kKeyOverlayMargin - kKeyOverlayRowPitch + 3;
  for (const KeyHelpRow& row : rows) {
    // the keys and their meaning sit at fixed offsets from the sheet's left edge, so both columns
    // line up down the sheet.
    items.push_back({true, {}, {float(left + kKeyOverlayKeyX), float(y), row.keys, kTextGrey}});
    items.push_back({true, {}, {float(left + kKeyOverlayTextX), float(y), row.does, kTextGrey}});
    y -= kKeyOverlayRowPitch;
  }
}
