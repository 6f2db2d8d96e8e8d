#include "tools/make_images/interface_images.h"

#include <algorithm>
#include <cmath>

#include "render/window_layout.h"
#include "tools/make_images/pixel_font.h"

using namespace layout;

// the overlay writes its texts in dark grey (0.2) on top of these pictures, so every place
// that carries text is kept light and plain. sizes and places are in the pictures' own
// pixels, y up from the bottom row.
namespace {
const Rgba kBorder = hex(0x4f6b88), kFace = hex(0xf4f6f9), kWhite = hex(0xffffff);
const Rgba kTitleLow = hex(0xd6e1ee), kTitleHigh = hex(0xe6edf5), kRule = hex(0xa9bbce);
const Rgba kButtonLow = hex(0xcfdbe8), kButtonHigh = hex(0xf3f7fa);
const Rgba kAccent = hex(0x4a78ad), kAccentLight = hex(0x8eadd0), kMuscle = hex(0xc46f6a);
const Rgba kLogoLow = hex(0x28547f), kLogoHigh = hex(0x3b6ea2), kCardInk = hex(0x2f4f6f);
constexpr int kTop = 4 | 8;  // rounded top corners only

// a bordered panel with a title bar holding its first text line (drawn at y 112)
Canvas panel() {
  constexpr int w = kPanelWidth, h = kPanelHeight;
  Canvas c(w, h);
  c.fill(roundedRect(0, 0, w, h, 7), kBorder);
  c.fill(roundedRect(1, 1, w - 1, h - 1, 6), kFace);
  c.fill(roundedRect(1, h - 25, w - 1, h - 1, 6, kTop),
         verticalGradient(kTitleLow, kTitleHigh, h - 25, h - 1));
  c.fill(rect(1, h - 26, w - 1, h - 25), kRule);
  return c;
}

Canvas textInputPanel() {
  Canvas c = panel();
  // the line the typed text is drawn on (baseline y 56)
  c.fill(rect(12, 50, 244, 70), hex(0x9aaec3));
  c.fill(rect(13, 51, 243, 69), kWhite);
  c.fill(rect(13, 68, 243, 69), hex(0xe4e9ef));
  // the OK button covers exactly the clicked area; its label is drawn by the program at
  // (kOkLabelX, kOkLabelY)
  c.fill(rect(kOkLeft, kOkBottom, kOkRight, kOkTop), kBorder);
  c.fill(rect(kOkLeft + 1, kOkBottom + 1, kOkRight - 1, kOkTop - 1),
         verticalGradient(kButtonLow, kButtonHigh, kOkBottom + 1, kOkTop - 1));
  c.fill(rect(kOkLeft + 1, kOkTop - 2, kOkRight - 1, kOkTop - 1), kWhite);
  return c;
}

Canvas promptPanel() {
  Canvas c = panel();
  // a small frame of three reference points at the lower right, clear of the text lines
  const double ox = 212, oy = 14;
  c.fill(segment(ox, oy, ox + 30, oy, 1.6), kAccent);
  c.fill(segment(ox + 30, oy, ox + 26, oy + 3, 1.6), kAccent);
  c.fill(segment(ox + 30, oy, ox + 26, oy - 3, 1.6), kAccent);
  c.fill(segment(ox, oy, ox, oy + 30, 1.6), kAccent);
  c.fill(segment(ox, oy + 30, ox - 3, oy + 26, 1.6), kAccent);
  c.fill(segment(ox, oy + 30, ox + 3, oy + 26, 1.6), kAccent);
  c.fill(disc(ox, oy, 3.2), kMuscle);
  c.fill(disc(ox + 20, oy, 3.2), kMuscle);
  c.fill(disc(ox + 14, oy + 20, 3.2), kMuscle);
  return c;
}

// a muscle belly with tendons at both ends and fibres following its outline
void muscleMark(Canvas& c, double cx, double cy, double halfWidth, double halfLength) {
  c.fill(segment(cx, cy - halfLength - 5, cx, cy + halfLength + 5, 2), kWhite);
  c.fill(
      [=](double x, double y) {
        const double u = (x - cx) / halfWidth, v = (y - cy) / halfLength;
        return u * u + v * v <= 1;
      },
      kWhite);
  c.fill(
      [=](double x, double y) {
        const double v = (y - cy) / halfLength;
        if (std::fabs(v) >= 0.85) return false;
        const double bulge = std::sqrt(1 - v * v) * halfWidth;
        for (double k : {-0.5, 0.0, 0.5})
          if (std::fabs(x - cx - k * bulge) < 0.45) return true;
        return false;
      },
      kAccentLight);
}

Canvas logo() {
  Canvas c(kLogoWidth, kLogoHeight);
  c.fill(roundedRect(0, 0, kLogoWidth, kLogoHeight, 4),
         verticalGradient(kLogoLow, kLogoHigh, 0, kLogoHeight));
  muscleMark(c, 10, 170, 5.5, 16);
  c.fill(rect(5, 142, 15, 143), hex(0xffffff, 110));
  const std::string name = "Ortelan";
  const int length = upwardTextLength(name, 2);
  // the name reads upwards, letters' tops towards the window's inside
  drawUpwardText(c, name, 17, 6 + (136 - length) / 2, 2, kWhite);
  return c;
}

Canvas tab() {
  constexpr int w = kTabWidth, h = kTabHeight;
  Canvas c(w, h);
  c.fill(roundedRect(0, 0, w, h, 4, kTop), kBorder);
  c.fill(roundedRect(1, 1, w - 1, h - 1, 3, kTop),
         verticalGradient(kButtonLow, kButtonHigh, 1, h - 1));
  return c;
}

// a layer card with a coloured top band: in the stack only the top kLayerCardStep rows
// of a card show
Canvas layerCard() {
  constexpr int w = kLayerCardWidth, h = kLayerCardHeight, band = h - 1 - kLayerCardStep;
  Canvas c(w, h);
  c.fill(roundedRect(0, 0, w, h, 4), kBorder);
  c.fill(roundedRect(1, 1, w - 1, h - 1, 3), kFace);
  c.fill(roundedRect(1, band, w - 1, h - 1, 3, kTop),
         verticalGradient(kAccentLight, hex(0xa9c2dd), band, h - 1));
  c.fill(rect(1, band - 1, w - 1, band), kBorder);
  // slanted fibres, as in a pennate muscle
  c.fill(
      [](double x, double y) {
        if (x < 8 || x >= 120 || y < 8 || y >= 46) return false;
        const double d = std::fmod(x - 0.6 * y + 200, 10.0);
        return std::min(d, 10 - d) / std::sqrt(1.36) < 0.7;  // 1.4 px across the line
      },
      hex(0xc46f6a, 190));
  return c;
}

Canvas button() {
  constexpr int w = kButtonWidth, h = kButtonHeight;
  Canvas c(w, h);
  c.fill(roundedRect(0, 0, w, h, 3), kBorder);
  c.fill(roundedRect(1, 1, w - 1, h - 1, 2), verticalGradient(kButtonLow, kButtonHigh, 1, h - 1));
  return c;
}

void miniCard(Canvas& c, int l, int b, int w = 10, int h = 6) {
  c.fill(roundedRect(l, b, l + w, b + h, 1.2), kCardInk);
  c.fill(rect(l + 1, b + 1, l + w - 1, b + h - 1), kAccentLight);
  c.fill(rect(l + 1, b + h / 2, l + w - 1, b + h - 1), kAccent);
}

// the icon stands above its tab, where the command buttons may cover it, so the cards
// keep to the rows beside the tab
Canvas viewIcon(bool allLayers) {
  constexpr int w = kViewIconWidth, h = kViewIconHeight;
  static_assert(h - kTabHeight == 4, "the mini cards keep to the lower 16 rows");
  Canvas c(w, h);
  c.fill(roundedRect(0, 0, w, h, 3), kBorder);
  c.fill(roundedRect(1, 1, w - 1, h - 1, 2), kFace);
  if (allLayers) {
    miniCard(c, 3, 8);
    miniCard(c, 5, 5);
    miniCard(c, 7, 2);
  } else {
    miniCard(c, 4, 5, 11, 7);
  }
  return c;
}
}  // namespace

std::vector<InterfaceImage> paintInterfaceImages() {
  return {{"ortelanlogo.tif", logo()},
          {"textinputwindow.tif", textInputPanel()},
          {"texttab.tif", tab()},
          {"layerimage.tif", layerCard()},
          {"promptwindow.tif", promptPanel()},
          {"button.tif", button()},
          {"viewone.tif", viewIcon(false)},
          {"viewall.tif", viewIcon(true)}};
}
