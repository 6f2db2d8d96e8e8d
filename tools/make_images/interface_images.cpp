#include "tools/make_images/interface_images.h"

#include <algorithm>
#include <cmath>

#include "tools/make_images/pixel_font.h"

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
  Canvas c(256, 128);
  c.fill(roundedRect(0, 0, 256, 128, 7), kBorder);
  c.fill(roundedRect(1, 1, 255, 127, 6), kFace);
  c.fill(roundedRect(1, 103, 255, 127, 6, kTop), verticalGradient(kTitleLow, kTitleHigh, 103, 127));
  c.fill(rect(1, 102, 255, 103), kRule);
  return c;
}

Canvas textInputPanel() {
  Canvas c = panel();
  // the line the typed text is drawn on (baseline y 56)
  c.fill(rect(12, 50, 244, 70), hex(0x9aaec3));
  c.fill(rect(13, 51, 243, 69), kWhite);
  c.fill(rect(13, 68, 243, 69), hex(0xe4e9ef));
  // the OK button covers exactly the clicked area, x 128..248 and y 8..40; its label is
  // drawn by the program at (178, 18)
  c.fill(rect(128, 8, 248, 40), kBorder);
  c.fill(rect(129, 9, 247, 39), verticalGradient(kButtonLow, kButtonHigh, 9, 39));
  c.fill(rect(129, 38, 247, 39), kWhite);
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
  Canvas c(20, 200);
  c.fill(roundedRect(0, 0, 20, 200, 4), verticalGradient(kLogoLow, kLogoHigh, 0, 200));
  muscleMark(c, 10, 170, 5.5, 16);
  c.fill(rect(5, 142, 15, 143), hex(0xffffff, 110));
  const std::string name = "Ortelan";
  const int length = upwardTextLength(name, 2);
  // the name reads upwards, letters' tops towards the window's inside
  drawUpwardText(c, name, 17, 6 + (136 - length) / 2, 2, kWhite);
  return c;
}

Canvas tab() {
  Canvas c(95, 16);
  c.fill(roundedRect(0, 0, 95, 16, 4, kTop), kBorder);
  c.fill(roundedRect(1, 1, 94, 15, 3, kTop), verticalGradient(kButtonLow, kButtonHigh, 1, 15));
  return c;
}

// a card with a coloured top band: in the stack only the top 10 rows of a card show
Canvas layerCard() {
  Canvas c(128, 64);
  c.fill(roundedRect(0, 0, 128, 64, 4), kBorder);
  c.fill(roundedRect(1, 1, 127, 63, 3), kFace);
  c.fill(roundedRect(1, 53, 127, 63, 3, kTop),
         verticalGradient(kAccentLight, hex(0xa9c2dd), 53, 63));
  c.fill(rect(1, 52, 127, 53), kBorder);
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
  Canvas c(75, 16);
  c.fill(roundedRect(0, 0, 75, 16, 3), kBorder);
  c.fill(roundedRect(1, 1, 74, 15, 2), verticalGradient(kButtonLow, kButtonHigh, 1, 15));
  return c;
}

void miniCard(Canvas& c, int l, int b, int w = 10, int h = 6) {
  c.fill(roundedRect(l, b, l + w, b + h, 1.2), kCardInk);
  c.fill(rect(l + 1, b + 1, l + w - 1, b + h - 1), kAccentLight);
  c.fill(rect(l + 1, b + h / 2, l + w - 1, b + h - 1), kAccent);
}

// the icon stands 4 rows above its tab, where the command buttons may cover it, so the
// cards keep to the lower 16 rows
Canvas viewIcon(bool allLayers) {
  Canvas c(19, 20);
  c.fill(roundedRect(0, 0, 19, 20, 3), kBorder);
  c.fill(roundedRect(1, 1, 18, 19, 2), kFace);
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
