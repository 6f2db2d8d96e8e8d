/*
 * Checks `hitTestCommands` and `hitsTextOk` against tables of clicks in a 640 by 480 window. Each
 * row gives a click position and what should answer it.
 */
#include "render/overlay_hit_test.h"

#include <gtest/gtest.h>

TEST(OverlayHitTest, ClicksInA640By480WindowWithTwoHeads) {
  using K = OverlayHitKind;
  // Each row holds a click, the kind expected there and the head index, which is only compared for
  // tab kinds.
  const struct {
    int x, y;
    K kind;
    unsigned head;
  } cases[] = {
      {350, 8, K::addLayer, 0},
      {320, 8, K::nothing, 0},  // bounds are strict
      {350, 16, K::nothing, 0},
      {394, 15, K::addLayer, 0},
      {395, 8, K::nothing, 0},
      {401, 1, K::addHead, 0},
      {554, 8, K::exportScene, 0},
      {634, 8, K::importRaw, 0},
      {191, 8, K::setReferenceFrame, 0},
      {314, 8, K::setReferenceFrame, 0},
      {315, 8, K::nothing, 0},
      {140, 20, K::headIcon, 0},  // icon before tab
      {100, 20, K::headTab, 0},
      {149, 20, K::headIcon, 0},  // icon hit area past its picture
      {150, 20, K::nothing, 0},
      {240, 20, K::headIcon, 1},
      {151, 31, K::headTab, 1},
      {300, 20, K::nothing, 0},  // no third head
      {100, 16, K::nothing, 0},
      {100, 32, K::nothing, 0},
  };
  for (const auto& c : cases) {
    const OverlayHit hit = hitTestCommands(c.x, c.y, 640, 2);
    EXPECT_EQ(hit.kind, c.kind) << c.x << "," << c.y;
    // The head is compared only once the kind matched and only for `headIcon` or `headTab`, so a
    // wrong kind is reported once rather than again as a head mismatch.
    if (hit.kind == c.kind && (c.kind == K::headIcon || c.kind == K::headTab)) {
      EXPECT_EQ(hit.head, c.head) << c.x << "," << c.y;
    }
  }
}

// With zero heads the first tab's spot answers nothing. With four heads, x 440 falls on the fourth
// tab's icon, head 3.
TEST(OverlayHitTest, TabsAnswerOnlyForExistingHeads) {
  EXPECT_EQ(hitTestCommands(100, 20, 640, 0).kind, OverlayHitKind::nothing);
  EXPECT_EQ(hitTestCommands(440, 20, 640, 4).kind, OverlayHitKind::headIcon);
  EXPECT_EQ(hitTestCommands(440, 20, 640, 4).head, 3u);
}

// The OK area misses on its edges: x 320 and 440 and y 264 and 296 all miss, while points one
// pixel inside hit.
TEST(OverlayHitTest, TextOkAreaIsStrictAroundTheOkLabel) {
  const struct {
    int x, y;
    bool hit;
  } cases[] = {{330, 270, true},  {321, 265, true},  {439, 295, true}, {320, 270, false},
               {440, 270, false}, {330, 264, false}, {330, 296, false}};
  for (const auto& c : cases) EXPECT_EQ(hitsTextOk(c.x, c.y, 640, 480), c.hit) << c.x << "," << c.y;
}
