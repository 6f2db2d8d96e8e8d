// points expressed in a layer's frame of three reference points
#include "model/reference_frame.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/edit/muscle_editor.h"

namespace {
struct FrameCase {
  ReferencePoints points;
  Point3 in, out;
};

// The cases expect the second reference point as origin, the first to set x, and the third, less
// its part along x, to set z. For example, with A at (0,10,0) and C at (0,0,10), the point (1,2,3)
// becomes (2,-1,3).
TEST(ReferenceFrame, WorkedExamples) {
  const FrameCase cases[] = {
      {{{{10, 0, 0}, {0, 0, 0}, {0, 0, 10}}}, {1, 2, 3}, {1, 2, 3}},
      {{{{10, 0, 0}, {0, 0, 0}, {5, 0, 5}}}, {1, 2, 3}, {1, 2, 3}},
      {{{{0, 10, 0}, {0, 0, 0}, {0, 0, 10}}}, {1, 2, 3}, {2, -1, 3}},
      {{{{0, 0, 10}, {0, 0, 0}, {10, 0, 0}}}, {1, 2, 3}, {3, -2, 1}},
      {{{{3, 1, 1}, {1, 1, 1}, {1, 1, 5}}}, {2, 3, 4}, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    const Point3 q = expressInFrame(c.points, c.in);
    EXPECT_NEAR(q.x, c.out.x, 1e-12);
    EXPECT_NEAR(q.y, c.out.y, 1e-12);
    EXPECT_NEAR(q.z, c.out.z, 1e-12);
    // frameToModel must undo expressInFrame, so every case is also round-tripped back to its
    // input.
    const Point3 back = frameToModel(c.points, q);
    EXPECT_NEAR(back.x, c.in.x, 1e-12);
    EXPECT_NEAR(back.y, c.in.y, 1e-12);
    EXPECT_NEAR(back.z, c.in.z, 1e-12);
  }
}

TEST(ReferenceFrame, DegenerateFramesActAsIdentity) {
  const ReferencePoints cases[] = {
      {{{1, 1, 1}, {1, 1, 1}, {0, 0, 10}}},   // A equals O
      {{{10, 0, 0}, {0, 0, 0}, {20, 0, 0}}},  // C on the line through O and A
      {{{10, 0, 0}, {0, 0, 0}, {0, 0, 0}}},   // C equals O
  };
  for (const auto& r : cases) {
    // Each frame has two coincident or collinear points, so it has no well-defined axes.
    EXPECT_TRUE(isDegenerateFrame(r));
    const Point3 q = expressInFrame(r, {1, 2, 3});
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
    // Exact equality is expected, so a degenerate frame must return the input itself rather than
    // merely a nearby value.
    EXPECT_EQ(q, (Point3{1, 2, 3}));
  }
}

TEST(ReferenceFrame, NewPointsDoNotMoveStoredOnes) {
  MuscleEditor app;
  app.addHead();
  app.addPoint({1, 2, 3});
  app.setReferencePoint(0, 0, 0, {0, 10, 0});
  app.addPoint({1, 2, 3});
  // The point added before the reference change keeps its stored coordinates.
  EXPECT_EQ(app.muscle().heads[0].layers[0].fibres[0][0], (Point3{1, 2, 3}));
  const Point3 moved = app.muscle().heads[0].layers[0].fibres[0][1];
  // The expected (2,-1,3) matches the third worked case, showing the changed frame applies to
  // points added later.
  EXPECT_NEAR(moved.x, 2, 1e-12);
  EXPECT_NEAR(moved.y, -1, 1e-12);
  EXPECT_NEAR(moved.z, 3, 1e-12);
}

TEST(ReferenceFrame, WithoutAHeadPointsPassUnchanged) {
  MuscleEditor app;
  EXPECT_EQ(app.toReferenceFrame({4, 5, 6}), (Point3{4, 5, 6}));
}
}  // namespace
