// the committed interface images: their sizes, where their features sit when loaded the way
// the program loads them (origin at the lower left), that the generator still makes them
// byte for byte, and that the real program shows them upright and unscaled.
#include <IL/il.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/window_layout.h"
#include "tests/support/gui_session.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"

namespace {
struct Rgba {
  int r, g, b, a;
};

// an RGBA picture with y counted up from the bottom row
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> bytes;
  Rgba at(int x, int y) const {
    const unsigned char* p = &bytes[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

std::string committed(const std::string& name) {
  return std::string(SV_SOURCE_DIR) + "/images/" + name;
}

// loads through DevIL with the settings the program uses
bool loadPicture(const std::string& path, Picture& out, int* channels = nullptr) {
  static const bool ready = [] {
    ilInit();
    ilEnable(IL_ORIGIN_SET);
    ilOriginFunc(IL_ORIGIN_LOWER_LEFT);
    return true;
  }();
  (void)ready;
  ILuint image = 0;
  ilGenImages(1, &image);
  ilBindImage(image);
  bool ok = ilLoadImage(path.c_str()) != IL_FALSE;
  if (ok) {
    if (channels) *channels = ilGetInteger(IL_IMAGE_BPP);
    ok = ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE) != IL_FALSE;
  }
  if (ok) {
    out.width = ilGetInteger(IL_IMAGE_WIDTH);
    out.height = ilGetInteger(IL_IMAGE_HEIGHT);
    out.bytes.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    ilCopyPixels(0, 0, 0, out.width, out.height, 1, IL_RGBA, IL_UNSIGNED_BYTE, out.bytes.data());
  }
  ilDeleteImages(1, &image);
  return ok;
}

double luminance(Rgba p) { return (0.299 * p.r + 0.587 * p.g + 0.114 * p.b) / 255.0; }

struct ImageSize {
  const char* name;
  int width, height;
};
// each picture is exactly as large as the overlay draws it
using namespace layout;
const ImageSize kImages[] = {
    {"ortelanlogo.tif", kLogoWidth, kLogoHeight},
    {"textinputwindow.tif", kPanelWidth, kPanelHeight},
    {"texttab.tif", kTabWidth, kTabHeight},
    {"layerimage.tif", kLayerCardWidth, kLayerCardHeight},
    {"promptwindow.tif", kPanelWidth, kPanelHeight},
    {"button.tif", kButtonWidth, kButtonHeight},
    {"viewone.tif", kViewIconWidth, kViewIconHeight},
    {"viewall.tif", kViewIconWidth, kViewIconHeight},
};

TEST(InterfaceImages, LoadAtTheirDrawnSizeWithAlpha) {
  for (const ImageSize& s : kImages) {
    SCOPED_TRACE(s.name);
    Picture p;
    int channels = 0;
    ASSERT_TRUE(loadPicture(committed(s.name), p, &channels));
    EXPECT_EQ(p.width, s.width);
    EXPECT_EQ(p.height, s.height);
    // four bytes a pixel also keeps every row 4-byte aligned for the GL upload
    EXPECT_EQ(channels, 4);
  }
}

TEST(InterfaceImages, OkButtonCoversExactlyTheClickedArea) {
  Picture p;
  ASSERT_TRUE(loadPicture(committed("textinputwindow.tif"), p));
  const Rgba face = p.at(20, 20);  // plain panel left of the button
  auto isFace = [&](Rgba q) { return q.r == face.r && q.g == face.g && q.b == face.b; };
  // the lower band of the panel, clear of its rounded corners: button pixels exactly in
  // the area the mouse tests; a flipped or mirrored picture fails here
  for (int y = 2; y < 46; ++y)
    for (int x = 8; x < 252; ++x) {
      const bool inButton = x >= kOkLeft && x < kOkRight && y >= kOkBottom && y < kOkTop;
      ASSERT_EQ(!isFace(p.at(x, y)), inButton) << "x " << x << " y " << y;
    }
}

struct TextPlace {
  const char* image;
  int left, bottom, right, top;  // the box the program's dark 10-point text covers
};
const TextPlace kTextPlaces[] = {
    {"textinputwindow.tif", 18, 109, 200, 122},  // "Text Entry"
    {"textinputwindow.tif", 18, 77, 200, 90},    // the prompt
    {"textinputwindow.tif", 18, 53, 240, 66},    // the typed text, in its field
    {"textinputwindow.tif", 176, 15, 198, 28},   // "OK"
    {"promptwindow.tif", 18, 109, 200, 122},     // "Reference Frame Entry"
    {"promptwindow.tif", 18, 77, 205, 90},
    {"promptwindow.tif", 18, 61, 205, 74},
    {"promptwindow.tif", 18, 45, 180, 58},
    {"texttab.tif", 10, 2, 76, 13},  // head name, left of the icon
    {"button.tif", 3, 2, 72, 13},    // label
};

TEST(InterfaceImages, TextPlacesAreLightAndPlain) {
  for (const TextPlace& t : kTextPlaces) {
    SCOPED_TRACE(std::string(t.image) + " at " + std::to_string(t.left) + "," +
                 std::to_string(t.bottom));
    Picture p;
    ASSERT_TRUE(loadPicture(committed(t.image), p));
    double lo = 1, hi = 0;
    for (int y = t.bottom; y < t.top; ++y)
      for (int x = t.left; x < t.right; ++x) {
        EXPECT_EQ(p.at(x, y).a, 255);
        lo = std::min(lo, luminance(p.at(x, y)));
        hi = std::max(hi, luminance(p.at(x, y)));
      }
    EXPECT_GT(lo, 0.75);       // dark grey text stays readable
    EXPECT_LT(hi - lo, 0.12);  // no lines or marks under the text
  }
}

TEST(InterfaceImages, GeneratorMakesTheCommittedFiles) {
  TempDir dir;
  const std::string cmd = builtBinary("make-images") + " " + dir.path();
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  for (const ImageSize& s : kImages) {
    SCOPED_TRACE(s.name);
    const std::string made = readFile(dir.file(s.name));
    ASSERT_FALSE(made.empty());
    EXPECT_TRUE(made == readFile(committed(s.name))) << "regenerate images/ with make-images";
  }
}

bool near(Pixel a, Pixel b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}
bool offScreen(Pixel p) { return p.r < 0; }
constexpr Pixel kTextGrey = {51, 51, 51};  // the overlay's text, 0.2

// where the screen differs from the picture drawn at window rectangle (left, bottom) with
// opacity alpha over the background colour; the program's dark text is left out
struct DrawnCheck {
  int mismatches = 0, textPixels = 0;
  std::string first;
};
DrawnCheck compareDrawn(const WindowPixels& s, const Picture& p, int left, int bottom, double alpha,
                        Pixel background) {
  DrawnCheck c;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const Pixel got = s.at(left + x, s.height() - 1 - (bottom + y));
      if (offScreen(got)) continue;
      if (near(got, kTextGrey, 1)) {
        ++c.textPixels;
        continue;
      }
      const Rgba q = p.at(x, y);
      if (q.a != 255 && alpha == 1.0) continue;  // rounded corners show what lies behind
      const double a = alpha * q.a / 255.0;
      const Pixel want = {int(a * q.r + (1 - a) * background.r + 0.5),
                          int(a * q.g + (1 - a) * background.g + 0.5),
                          int(a * q.b + (1 - a) * background.b + 0.5)};
      if (!near(got, want, 3) && c.mismatches++ == 0)
        c.first = "picture x " + std::to_string(x) + " y " + std::to_string(y);
    }
  return c;
}

TEST(InterfaceImagesOnScreen, StartUpShowsLogoPanelAndButtonsUprightAndUnscaled) {
  Picture logo, panel, button;
  ASSERT_TRUE(loadPicture(committed("ortelanlogo.tif"), logo));
  ASSERT_TRUE(loadPicture(committed("textinputwindow.tif"), panel));
  ASSERT_TRUE(loadPicture(committed("button.tif"), button));

  XvfbServer x;
  ASSERT_FALSE(x.display().empty());
  TempDir dir;  // no images here: they come from the folder beside the executable
  ASSERT_EQ(symlink("/nonexistent-serial-device", dir.file("COM1").c_str()), 0);
  ChildProcess digitizer({builtBinary("stelvane-digitizer")}, x.display(), dir.path());
  const std::string id = waitForWindow(x.display(), "Stelvane Digitizer Application");
  ASSERT_FALSE(id.empty()) << digitizer.stderrText();

  const Pixel clear = {230, 230, 230};  // clear colour 0.9
  // the program redraws without pause: the first grab with the whole logo ends the wait
  const WindowPixels s = waitForPixels(x.display(), id, [&](const WindowPixels& p) {
    return !p.empty() && compareDrawn(p, logo, p.width() - 23, 3, 0.7, clear).mismatches == 0;
  });
  ASSERT_EQ(s.width(), 640);
  ASSERT_EQ(s.height(), 480);
  const DrawnCheck logoCheck = compareDrawn(s, logo, s.width() - 23, 3, 0.7, clear);
  const int c = s.width() / 2, m = s.height() / 2;

  EXPECT_EQ(logoCheck.mismatches, 0) << logoCheck.first;
  EXPECT_EQ(logoCheck.textPixels, 0);

  const DrawnCheck panelCheck = compareDrawn(s, panel, c - 128, m - 64, 1.0, clear);
  EXPECT_EQ(panelCheck.mismatches, 0) << panelCheck.first;
  EXPECT_GT(panelCheck.textPixels, 0);  // "Text Entry", the prompt and "OK"
  // every dark pixel of the panel's lower band is the "OK" label, inside the button
  int okPixels = 0;
  for (int y = m - 64; y < m - 18; ++y)
    for (int xx = c - 128; xx < c + 128; ++xx) {
      if (!near(s.at(xx, s.height() - 1 - y), kTextGrey, 1)) continue;
      ++okPixels;
      EXPECT_TRUE(xx > c && xx < c + 119 && y > m - 56 && y < m - 25) << xx << "," << y;
    }
  EXPECT_GT(okPixels, 0);

  // "Add Layer" at the top, a picture 75 wide drawn at its own size
  const DrawnCheck buttonCheck = compareDrawn(s, button, c, s.height() - 16, 1.0, clear);
  EXPECT_EQ(buttonCheck.mismatches, 0) << buttonCheck.first;
  EXPECT_GT(buttonCheck.textPixels, 0);

  ASSERT_TRUE(sendDeleteWindow(x.display(), id));
  EXPECT_EQ(digitizer.wait(), 0);
}
}  // namespace
