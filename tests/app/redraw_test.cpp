// when the window draws again: each change on show asks for a frame, a frame that showed
// it settles the loop, and the loop sleeps no longer than until a frame falls due
#include "app/redraw.h"

#include <gtest/gtest.h>

#include <functional>

#include "model/operator_messages.h"
#include "tests/support/offline_ui.h"

namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Redraw : OfflineUiTest {
  Clock::time_point now = Clock::now();
  // Marks a frame as drawn having shown every message told so far, by passing the newest message's
  // sequence (0 when none); the default redrawBy, the farthest time point, asks for no later
  // frame.
  void frameDrawn(Clock::time_point redrawBy = Clock::time_point::max()) {
    const std::vector<OperatorMessage> told = operatorMessagesSince(0);
    noteFrameDrawn(ui, told.empty() ? 0 : told.back().sequence, redrawBy);
  }
  void tipAt(float x) {
    const float tip[3] = {x, 0, 0};
    // A fresh tip with no button down, so only the marker moves and the model stays as it is.
    capture().applySample(SampleTip::fresh, tip, 0, editor());
  }
};

TEST_F(Redraw, EachChangeOnShowAsksForOneFrame) {
  const struct {
    const char* what;
    std::function<void(Redraw&)> change;
    bool wanted;
  } cases[] = {
      {"nothing", [](Redraw&) {}, false},
      {"a key or the mouse", [](Redraw& t) { noteInput(t.ui); }, true},
      {"the model", [](Redraw& t) { t.editor().addHead(); }, true},
      {"the marker by 0.04 mm", [](Redraw& t) { t.tipAt(0.04f); }, false},
      {"the marker by 0.06 mm", [](Redraw& t) { t.tipAt(0.06f); }, true},
      {"a message", [](Redraw&) { tellOperator(MessageKind::info, "news\n"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a settled loop: the marker at 0 and a frame that showed it.
    tipAt(0);
    frameDrawn();
    ASSERT_FALSE(frameWanted(ui, false, now));
    EXPECT_TRUE(frameWanted(ui, true, now)) << "the arm's news";
    // The marker cases bracket the smallest move that asks for a frame: 0.04 mm from the drawn
    // spot does not, 0.06 mm does.
    c.change(*this);
    EXPECT_EQ(frameWanted(ui, false, now), c.wanted);
    frameDrawn();
    EXPECT_FALSE(frameWanted(ui, false, now)) << "the frame showed it";
  }
}

TEST_F(Redraw, AFrameDueLaterWakesTheLoopInTime) {
  frameDrawn();
  EXPECT_EQ(msUntilFrameDue(ui, now, 500), 500) << "nothing due: the longest sleep";
  frameDrawn(now + milliseconds(40));
  EXPECT_FALSE(frameWanted(ui, false, now));
  // A frame due at now + 40 ms gives 41 here; once the due time is past, as 60 ms later, it gives
  // 0.
  EXPECT_EQ(msUntilFrameDue(ui, now, 500), 41);
  EXPECT_EQ(msUntilFrameDue(ui, now + milliseconds(60), 500), 0);
  EXPECT_TRUE(frameWanted(ui, false, now + milliseconds(40)));
  // A due time beyond the 500 ms cap still sleeps only the cap.
  frameDrawn(now + milliseconds(5000));
  EXPECT_EQ(msUntilFrameDue(ui, now, 500), 500);
}
}  // namespace
