// the overlay drawn over the last frame only where it changed (the scene put back there
// first) against the whole overlay drawn again, pixel for pixel, in the window's own font:
// texts that grow, shrink and change colour, a message line inserted, a translucent panel,
// the capture ring appearing, growing and going. GL under a private Xvfb.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "render/overlay_damage.h"
#include "render/overlay_gl.h"
#include "tests/support/gl_window.h"

namespace {
constexpr int W = 640, H = 480;

OverlayItem text(float x, float y, std::string s, TextColour colour = kTextGrey) {
  OverlayItem i{};
  i.isText = true;
  i.text = {x, y, std::move(s), colour};
  return i;
}
OverlayItem panel(int l, int b, int r, int t, float alpha) {
  OverlayItem i{};
  i.quad = {0, l, b, r, t, alpha};
  return i;
}

// every glyph the font has: printable ASCII and Latin-1, as UTF-8
std::string everyGlyph() {
  std::string s;
  for (unsigned c = 32; c < 256; ++c) {
    if (c >= 127 && c < 160) continue;
    if (c < 0x80) {
      s += char(c);
    } else {
      s += char(0xC0 | (c >> 6));
      s += char(0x80 | (c & 0x3F));
    }
  }
  return s;
}

// a status line, messages above it and a translucent panel over part of both
Overlay screen(const std::string& status, std::vector<std::string> messages,
               TextColour statusColour = kTextGrey, float panelAlpha = 0.5f) {
  Overlay o;
  o.items.push_back(text(6, 8, status, statusColour));
  float y = 40;
  for (const std::string& m : messages) {
    o.items.push_back(text(6, y, m));
    y += 14;
  }
  o.items.push_back(panel(150, 0, 400, 70, panelAlpha));
  return o;
}

struct OverlayFrames : ::testing::Test {
  GlWindow gl{W, H};
  void SetUp() override { ASSERT_TRUE(gl.ok()); }

  // the scene under the overlay: the grey ground, with a dark band the texts cross
  static void scene(const PixelRect* only = nullptr) {
    if (only) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(only->x0, only->y0, only->x1 - only->x0, only->y1 - only->y0);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    PixelRect band{0, 30, W, 45};
    if (only)
      band = {std::max(band.x0, only->x0), std::max(band.y0, only->y0), std::min(band.x1, only->x1),
              std::min(band.y1, only->y1)};
    if (!band.empty()) {
      glScissor(band.x0, band.y0, band.x1 - band.x0, band.y1 - band.y0);
      glClearColor(0.3f, 0.4f, 0.5f, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      glClearColor(0.9f, 0.9f, 0.9f, 1);
    }
    glDisable(GL_SCISSOR_TEST);
  }
  // what the window shows drawing everything again
  std::vector<unsigned char> whole(const Overlay& o, const std::optional<FlashRing>& ring) {
    scene();
    drawOverlay(o, W, H, ring);
    return gl.pixels();
  }
  // `after` drawn over a frame that showed `before`, as the window does it
  std::vector<unsigned char> over(const Overlay& before, const std::optional<FlashRing>& ringBefore,
                                  const Overlay& after, const std::optional<FlashRing>& ringAfter) {
    whole(before, ringBefore);
    const OverlayChanges changes =
        overlayChanges({&before, ringBefore}, {&after, ringAfter}, W, H, overlayTextWidth);
    for (const PixelRect& r : changes.rects) scene(&r);
    drawOverlay(after, W, H, ringAfter, &changes.rects, changes.ringAdded);
    return gl.pixels();
  }
};
}  // namespace

TEST_F(OverlayFrames, DrawnOverTheLastFrameTheyMatchTheWholeOverlay) {
  const std::optional<FlashRing> none;
  const FlashRing small{60, 20, 3, 1, false}, grown{60, 20, 14, 0.55f, true};
  struct Case {
    const char* what;
    Overlay before, after;
    std::optional<FlashRing> ringBefore, ringAfter;
  };
  const Case cases[] = {
      {"every glyph goes", screen(everyGlyph(), {"a"}), screen("", {"a"}), none, none},
      {"every glyph comes", screen("", {}), screen(everyGlyph(), {}), none, none},
      {"a point more", screen("Fibre 2: 9 points", {"Saved."}),
       screen("Fibre 2: 10 points", {"Saved."}), none, none},
      {"the status turns red", screen("Not saved", {}), screen("Not saved", {}, kTextRed), none,
       none},
      {"a message inserted", screen("s", {"one", "two"}), screen("s", {"new", "one", "two"}), none,
       none},
      {"the panel fades", screen("s", {"one"}), screen("s", {"one"}, kTextGrey, 0.2f), none, none},
      {"a ring appears over the texts", screen("Fibre 2: 9 points", {"Saved."}),
       screen("Fibre 2: 10 points", {"Saved."}), none, small},
      {"the ring grows", screen("s", {"one"}), screen("s", {"one"}), small, grown},
      {"the ring goes", screen("s", {"one"}), screen("s", {"one"}), grown, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<unsigned char> want = whole(c.after, c.ringAfter);
    const std::vector<unsigned char> got = over(c.before, c.ringBefore, c.after, c.ringAfter);
    EXPECT_EQ(GlWindow::differing(got, want), 0);
    // the case shows something: the two overlays differ on screen
    EXPECT_GT(GlWindow::differing(whole(c.before, c.ringBefore), want), 0);
  }
}
