// head tabs that fit: the current head's tab is whole inside the window for any number of
// heads, and a click on a tab selects the head drawn there
#include "render/head_tabs.h"

#include <gtest/gtest.h>

#include "render/overlay_hit_test.h"

TEST(HeadTabs, TheCurrentTabIsAlwaysWholeAndClicksFollowTheDrawing) {
  for (int width : {200, 640, 1024}) {
    for (unsigned heads = 1; heads <= 20; ++heads) {
      for (unsigned current = 0; current < heads; ++current) {
        SCOPED_TRACE(testing::Message()
                     << width << " wide, " << heads << " heads, current " << current);
        const HeadTabRow row = headTabRow(width, heads, current);
        const HeadTab* shown = nullptr;
        for (const HeadTab& t : row.tabs)
          if (t.head == current) shown = &t;
        ASSERT_NE(shown, nullptr);
        EXPECT_GE(shown->right - 95, 0);
        EXPECT_LE(shown->right, width);
        // every drawn tab answers a click in its middle (y from the top) with its own head
        for (const HeadTab& t : row.tabs) {
          const int x = t.right - 50;
          if (x >= width) continue;
          const OverlayHit hit = hitTestCommands(x, 24, width, heads, current);
          EXPECT_EQ(hit.kind, OverlayHitKind::headTab);
          EXPECT_EQ(hit.head, t.head);
        }
      }
    }
  }
}

TEST(HeadTabs, RowStaysPutWhileItFitsAndScrollsOnlyAsFarAsNeeded) {
  // 640 wide holds five whole tabs (right edges 145 .. 545)
  HeadTabRow row = headTabRow(640, 5, 4);
  EXPECT_FALSE(row.scrolled);
  EXPECT_EQ(row.tabs.front().right, 145);
  row = headTabRow(640, 8, 4);
  EXPECT_FALSE(row.scrolled);
  EXPECT_EQ(row.tabs.size(), 6u);  // the sixth is cut by the window's edge
  row = headTabRow(640, 8, 6);
  EXPECT_TRUE(row.scrolled);
  EXPECT_EQ(row.tabs.front().head, 2u);
  EXPECT_EQ(row.tabs[4].head, 6u);
  EXPECT_EQ(row.tabs[4].right, 545);
}
