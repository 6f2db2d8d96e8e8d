// where one overlay differs from the next: the rectangles a frame drawn over the last one
// must draw again, and nothing else
#include "render/overlay_damage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
constexpr int W = 640, H = 480;
int sixEach(const std::string& s) { return 6 * int(s.size()); }

OverlayItem text(float x, float y, std::string s) {
  OverlayItem i{};
  i.isText = true;
  i.text = {x, y, std::move(s)};
  return i;
}
OverlayItem quad(int l, int b, int r, int t, float alpha = 1) {
  OverlayItem i{};
  i.quad = {0, l, b, r, t, alpha};
  return i;
}

bool covers(const std::vector<PixelRect>& rects, PixelRect r) {
  for (const PixelRect& c : rects)
    if (contains(c, r)) return true;
  return false;
}
bool touches(const std::vector<PixelRect>& rects, PixelRect r) {
  for (const PixelRect& c : rects)
    if (overlaps(c, r)) return true;
  return false;
}

// a status line over its bar, two messages above
Overlay statusAndMessages(const std::string& status) {
  return {
      {quad(0, 0, W, 32), text(8, 10, status), text(8, 60, "Saved."), text(8, 75, "Point taken.")}};
}
}  // namespace

TEST(OverlayDamage, OnlyWhatChangedIsDrawnAgain) {
  const Overlay before = statusAndMessages("Fibre 3: 4 points");
  const PixelRect bar{0, 0, W, 32};
  const PixelRect oldText = itemReach(before.items[1], sixEach);
  const PixelRect messages =
      unite(itemReach(before.items[2], sixEach), itemReach(before.items[3], sixEach));
  struct Case {
    const char* what;
    Overlay after;
    std::vector<PixelRect> drawnAgain, untouched;
  };
  Overlay inserted = before;
  inserted.items.insert(inserted.items.begin() + 2, text(8, 40, "Fibre finished."));
  Overlay removed = before;
  removed.items.erase(removed.items.begin() + 2);
  Overlay faded = before;
  faded.items[0].quad.alpha = 0.5f;
  const Case cases[] = {
      {"nothing", before, {}, {bar, messages}},
      // a longer and a shorter text: the old glyphs go as well as the new come
      {"longer status",
       statusAndMessages("Fibre 3: 5 points, 12.5 mm"),
       {itemReach(statusAndMessages("Fibre 3: 5 points, 12.5 mm").items[1], sixEach), oldText},
       {messages}},
      {"shorter status", statusAndMessages("Fibre 3"), {oldText}, {messages}},
      // the items after an insertion are matched from the end, so they stay
      {"message inserted", inserted, {itemReach(inserted.items[2], sixEach)}, {bar, messages}},
      {"message removed", removed, {itemReach(before.items[2], sixEach)}, {bar}},
      {"bar fades", faded, {bar}, {messages}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const OverlayChanges got = overlayChanges({&before, {}}, {&c.after, {}}, W, H, sixEach);
    EXPECT_FALSE(got.ringAdded);
    for (const PixelRect& r : c.drawnAgain) EXPECT_TRUE(covers(got.rects, r));
    for (const PixelRect& r : c.untouched) EXPECT_FALSE(touches(got.rects, r));
    if (c.drawnAgain.empty()) {
      EXPECT_TRUE(got.rects.empty());
    }
  }
}

TEST(OverlayDamage, TextReachHoldsTheFontsAscentDescentAndOverhang) {
  const PixelRect r = itemReach(text(100.7f, 50.2f, "abc"), sixEach);
  // the pen goes to the whole pixel the text starts on
  EXPECT_EQ(r.x0, 100 - kTextOverhang);
  EXPECT_EQ(r.x1, 100 + 18 + kTextOverhang);
  EXPECT_EQ(r.y0, 50 - kTextBelow);
  EXPECT_EQ(r.y1, 50 + kTextAbove);
  // a quad drawn from its right edge leftwards reaches the same pixels
  const PixelRect q = itemReach(quad(30, 40, 10, 20), sixEach);
  EXPECT_TRUE(q.x0 == 10 && q.y0 == 20 && q.x1 == 30 && q.y1 == 40);
}

TEST(OverlayDamage, ANewRingGoesOnTopAndAnOldOneIsDrawnAgain) {
  const Overlay o = statusAndMessages("Fibre 1: 1 point");
  const FlashRing small{300, 200, 4, 1, false}, grown{300, 200, 12, 0.6f, false};
  // a ring where there was none: nothing below it needs drawing again
  OverlayChanges got = overlayChanges({&o, {}}, {&o, small}, W, H, sixEach);
  EXPECT_TRUE(got.ringAdded);
  EXPECT_TRUE(got.rects.empty());
  // a ring that grows and fades: where it was and where it is
  got = overlayChanges({&o, small}, {&o, grown}, W, H, sixEach);
  EXPECT_FALSE(got.ringAdded);
  ASSERT_EQ(got.rects.size(), 1u);  // the two overlap: one rectangle
  EXPECT_TRUE(contains(got.rects[0], ringReach(grown)));
  // one that is over: where it was
  got = overlayChanges({&o, grown}, {&o, {}}, W, H, sixEach);
  EXPECT_FALSE(got.ringAdded);
  EXPECT_TRUE(covers(got.rects, ringReach(grown)));
  // the same ring again: nothing
  EXPECT_TRUE(overlayChanges({&o, grown}, {&o, grown}, W, H, sixEach).rects.empty());
}

TEST(OverlayDamage, RectanglesAreClippedToTheWindowAndMerged) {
  const Overlay before{{text(-40, 470, "left and above the window")}};
  const Overlay after{{text(-40, 470, "changed, still half outside")}};
  const OverlayChanges got = overlayChanges({&before, {}}, {&after, {}}, W, H, sixEach);
  ASSERT_EQ(got.rects.size(), 1u);  // old and new text overlap
  EXPECT_TRUE(got.rects[0].x0 == 0 && got.rects[0].y1 == H);

  // the window's outside alone: nothing to draw
  const Overlay away{{text(-400, -100, "gone")}}, awayToo{{text(-400, -100, "gone too")}};
  EXPECT_TRUE(overlayChanges({&away, {}}, {&awayToo, {}}, W, H, sixEach).rects.empty());

  // a chain: the third rectangle joins the first two, which join each other through it
  std::vector<PixelRect> rects;
  addRect(rects, {0, 0, 10, 10});
  addRect(rects, {20, 0, 30, 10});
  EXPECT_EQ(rects.size(), 2u);
  addRect(rects, {5, 5, 25, 8});
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_TRUE(rects[0].x0 == 0 && rects[0].x1 == 30 && rects[0].y1 == 10);
  addRect(rects, {3, 3, 3, 9});  // empty
  EXPECT_EQ(rects.size(), 1u);
}
