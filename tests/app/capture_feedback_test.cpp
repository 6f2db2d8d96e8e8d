// what one poll's captures make the window do: the flash where the point went and the
// bell, once for a point or reference point, twice for a finished fibre, never for a
// refused reference point or with --quiet
#include "app/capture_feedback.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct Fixture {
  Fixture() {
    ui.editor = std::make_unique<MuscleEditor>();
    ui.editor->addHead();
    ui.ringBell = [this](int times) { rings.push_back(times); };
  }
  // one sample with the tip at model point p (the arm's axes are x, -z, y)
  void sample(Point3 p, int buttons) {
    const auto before = ui.capture.counts();
    const float tip[3] = {float(p.x), float(-p.z), float(p.y)};
    ui.capture.applySample(SampleTip::fresh, tip, buttons, *ui.editor);
    noteCaptures(ui, before, now);
  }
  UiState ui;
  std::vector<int> rings;
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
};

TEST(CaptureFeedback, BellAndFlashPerButtonAction) {
  Fixture f;
  f.sample({1, 2, 3}, 0);
  EXPECT_TRUE(f.rings.empty());
  EXPECT_FALSE(f.ui.flash);

  f.sample({1, 2, 3}, 1);  // a point
  f.sample({1, 2, 3}, 1);  // held: nothing more
  EXPECT_EQ(f.rings, std::vector<int>{1});
  ASSERT_TRUE(f.ui.flash);
  EXPECT_DOUBLE_EQ(f.ui.flash->at.y, 2);
  EXPECT_FALSE(f.ui.flash->fibreFinished);

  f.sample({4, 5, 6}, 2);  // finishes the fibre
  EXPECT_EQ(f.rings, (std::vector<int>{1, 2}));
  EXPECT_TRUE(f.ui.flash->fibreFinished);

  // reference points: the first rings, a refused second does not
  f.ui.capture.startFrameEntry();
  f.sample({10, 0, 0}, 1);
  f.sample({10, 0, 0}, 0);
  f.sample({10, 0, 0.5}, 1);
  EXPECT_EQ(f.rings, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(f.ui.capture.referencePointIndex(), 1);

  f.ui.quiet = true;
  f.sample({10, 0, 0}, 0);
  f.sample({0, 0, 0}, 1);
  EXPECT_EQ(f.rings.size(), 3u);
  EXPECT_EQ(f.ui.capture.referencePointIndex(), 2);
  EXPECT_TRUE(f.ui.flash);  // the flash still shows
}
}  // namespace
