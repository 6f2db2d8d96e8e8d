// the muscle hierarchy: seeding, selection, finishing fibres and the invariants
#include <gtest/gtest.h>

#include <random>

#include "model/capture/capture.h"
#include "model/edit/muscle_editor.h"

namespace {

void expectPoint(Point3 p, double x, double y, double z) {
  EXPECT_DOUBLE_EQ(p.x, x);
  EXPECT_DOUBLE_EQ(p.y, y);
  EXPECT_DOUBLE_EQ(p.z, z);
}

void expectDefaultFrame(const ReferencePoints& r) {
  expectPoint(r[0], 10, 0, 0);
  expectPoint(r[1], 0, 0, 0);
  expectPoint(r[2], 0, 0, 10);
}

// the invariants that every operation keeps (names and frames travel with their heads
// and layers by construction)
void expectInvariants(const MuscleEditor& app) {
  const unsigned n = app.headCount();
  for (unsigned h = 0; h < n; ++h) {
    ASSERT_GE(app.layerCount(h), 1u);
    for (unsigned l = 0; l < app.layerCount(h); ++l) ASSERT_GE(app.fibreCount(h, l), 1u);
  }
  if (n > 0) {
    ASSERT_LT(app.currentHead(), n);
    ASSERT_LT(app.currentLayer(), app.layerCount(app.currentHead()));
    ASSERT_LT(app.currentFibre(), app.fibreCount(app.currentHead(), app.currentLayer()));
  }
}

TEST(MuscleModel, FirstHeadHasOneEmptyFibreAndDefaultFrame) {
  MuscleEditor app;
  EXPECT_EQ(app.headCount(), 0u);
  app.addHead();
  ASSERT_EQ(app.headCount(), 1u);
  EXPECT_EQ(app.layerCount(0), 1u);
  EXPECT_EQ(app.fibreCount(0, 0), 1u);
  EXPECT_TRUE(app.muscle().heads[0].layers[0].fibres[0].empty());
  EXPECT_EQ(app.currentHead() + app.currentLayer() + app.currentFibre(), 0u);
  EXPECT_EQ(app.muscle().heads[0].name, "");
  EXPECT_TRUE(app.showsAllLayers(0));
  expectDefaultFrame(app.muscle().heads[0].layers[0].frame);
}

TEST(MuscleModel, LaterHeadsAndLayersCopyTheFirstLayersFrame) {
  MuscleEditor app;
  app.addHead();
  app.setReferencePoint(0, 0, 0, {0, 10, 0});
  app.addLayer();
  // the current layer's points are not what later layers copy
  app.setReferencePoint(0, 1, 0, {0, 0, 99});
  app.addHead();
  app.addLayer();
  EXPECT_EQ(app.currentHead(), 1u);
  EXPECT_EQ(app.currentLayer(), 1u);
  for (const auto& r :
       {app.muscle().heads[1].layers[0].frame, app.muscle().heads[1].layers[1].frame}) {
    expectPoint(r[0], 0, 10, 0);
    expectPoint(r[1], 0, 0, 0);
  }
  expectPoint(app.muscle().heads[0].layers[1].frame[0], 0, 0, 99);
}

TEST(MuscleModel, LayerChangesFinishAFibreWithPoints) {
  MuscleEditor app;
  app.addHead();
  app.addLayer();  // empty current fibre: layer 0 keeps one fibre
  EXPECT_EQ(app.fibreCount(0, 0), 1u);
  app.addPoint({1, 2, 3});
  app.addLayer();  // layer 1 held a point: it gains an empty fibre
  EXPECT_EQ(app.fibreCount(0, 1), 2u);
  EXPECT_EQ(app.currentLayer(), 2u);
  EXPECT_EQ(app.currentFibre(), 0u);

  app.addPoint({4, 5, 6});
  app.selectLayer(1);  // leaving layer 2 with a point finishes it too
  EXPECT_EQ(app.fibreCount(0, 2), 2u);
  EXPECT_EQ(app.currentLayer(), 1u);
  EXPECT_EQ(app.currentFibre(), 1u);  // the last fibre of the target layer
  app.selectLayer(0);                 // empty current fibre: nothing appended
  EXPECT_EQ(app.fibreCount(0, 1), 2u);
}

TEST(MuscleModel, SelectHeadTakesItsLastLayerAndFibre) {
  MuscleEditor app;
  app.addHead();
  app.addPoint({1, 1, 1});
  app.addLayer();
  app.addFibre();
  app.addFibre();
  app.addHead();
  app.selectHead(0);
  EXPECT_EQ(app.currentHead(), 0u);
  EXPECT_EQ(app.currentLayer(), 1u);
  EXPECT_EQ(app.currentFibre(), 2u);
  app.selectHead(7);  // out of range: ignored
  EXPECT_EQ(app.currentHead(), 0u);
}

TEST(MuscleModel, DeleteLastPointInItsThreeCases) {
  MuscleEditor app;
  app.addHead();
  for (double x : {1.0, 2.0, 3.0}) app.addPoint({x, 0, 0});
  app.deleteLastPoint();  // three points leave two
  ASSERT_EQ(app.muscle().heads[0].layers[0].fibres[0].size(), 2u);

  // fibres: 0 = two points, 1 = empty, 2 = one point (current)
  app.addFibre();
  app.addFibre();
  app.addPoint({9, 9, 9});
  app.deleteLastPoint();  // one point: the fibre goes, the first empty one is current
  EXPECT_EQ(app.fibreCount(0, 0), 2u);
  EXPECT_EQ(app.currentFibre(), 1u);

  app.selectFibre(0);
  app.addFibre();  // empty current fibre: nothing changes, even with earlier points
  const unsigned before = app.fibreCount(0, 0);
  app.deleteLastPoint();
  EXPECT_EQ(app.fibreCount(0, 0), before);
  EXPECT_EQ(app.muscle().heads[0].layers[0].fibres[0].size(), 2u);
}

TEST(MuscleModel, DeletingTheOnlyPointWithNoEmptyFibreAppendsOne) {
  MuscleEditor app;
  app.addHead();
  app.addPoint({1, 0, 0});
  app.addPoint({2, 0, 0});
  app.addFibre();
  app.addPoint({3, 0, 0});
  app.deleteLastPoint();
  EXPECT_EQ(app.fibreCount(0, 0), 2u);
  EXPECT_EQ(app.currentFibre(), 1u);
  EXPECT_TRUE(app.muscle().heads[0].layers[0].fibres[1].empty());
}

TEST(MuscleModel, ClearMuscleThenAddHeadIsAFirstHeadAgain) {
  MuscleEditor app;
  app.setMuscleName("M");
  app.addHead();
  app.setReferencePoint(0, 0, 0, {0, 5, 0});
  app.setShowAllLayers(0, false);
  app.addHead();
  app.clearMuscle();
  EXPECT_EQ(app.headCount(), 0u);
  EXPECT_EQ(app.muscleName(), "M");
  app.addHead();
  EXPECT_TRUE(app.showsAllLayers(0));
  expectDefaultFrame(app.muscle().heads[0].layers[0].frame);
  expectInvariants(app);
}

TEST(MuscleModel, OperationsWithoutAHeadDoNothing) {
  MuscleEditor app;
  app.addLayer();
  app.addFibre();
  app.addPoint({1, 2, 3});
  app.deleteLastPoint();
  app.selectLayer(0);
  app.selectFibre(3);
  app.setHeadName("x");
  EXPECT_EQ(app.headCount(), 0u);
  EXPECT_EQ(app.layerCount(0), 0u);
}

TEST(MuscleModel, RandomEditsKeepTheInvariants) {
  std::mt19937 rng(1234);
  for (int run = 0; run < 50; ++run) {
    MuscleEditor app;
    for (int step = 0; step < 200; ++step) {
      const unsigned n = app.headCount();
      switch (rng() % 9) {
        case 0: app.addHead(); break;
        case 1: app.addLayer(); break;
        case 2: app.addFibre(); break;
        case 3: app.addPoint({double(rng() % 100), 1, 2}); break;
        case 4: app.deleteLastPoint(); break;
        case 5:
          if (n) app.selectHead(rng() % n);
          break;
        case 6:
          if (n) app.selectLayer(rng() % app.layerCount(app.currentHead()));
          break;
        case 7:
          if (n) app.selectFibre(rng() % app.fibreCount(app.currentHead(), app.currentLayer()));
          break;
        case 8:
          if (rng() % 10 == 0) app.clearMuscle();
          break;
      }
      expectInvariants(app);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(MuscleModel, RecoveryIsNeverDueFromEditing) {
  MuscleEditor app;
  Capture capture;
  app.addHead();
  app.addPoint({1, 2, 3});
  app.addLayer();
  app.addFibre();
  app.deleteLastPoint();
  app.setHeadName("A");
  EXPECT_FALSE(capture.takeRecoveryDue());
}
}  // namespace

// what a change to the muscle is: the revision the saves go by counts names, heads,
// layers, fibres, points and reference points, never the selection or the layers shown
TEST(MuscleModel, OnlyChangesToTheMuscleCountAsChanges) {
  MuscleEditor app;
  app.setMuscleName("m");
  app.addHead();
  app.setHeadName("A");
  app.addPoint({1, 2, 3});
  app.addFibre();
  app.addLayer();
  std::uint64_t r = app.muscleRevision();
  app.selectHead(0);
  app.selectLayer(0);  // its current fibre is empty: nothing is finished
  app.selectFibre(0);
  app.setShowAllLayers(0, false);
  app.setHeadName("A");   // the same name
  app.deleteLastPoint();  // fibre 1 of layer 1 is current and has its point: this one counts
  EXPECT_EQ(app.muscleRevision(), r + 1);
  r = app.muscleRevision();
  EXPECT_FALSE(app.redo().done);
  EXPECT_EQ(app.muscleRevision(), r);
  EXPECT_TRUE(app.undo().done);
  EXPECT_EQ(app.muscleRevision(), r + 1);
}

// a rename and its undo and redo say which name goes and which comes
TEST(MuscleModel, RenamesUndoneAndRedoneNameBothNamesTheRightWayRound) {
  MuscleEditor app;
  app.addHead();
  app.setHeadName("A");
  app.setMuscleName("flexor test");
  app.setHeadName("medial");
  const struct {
    bool undo;
    const char* what;
  } steps[] = {
      {true, "renamed head 1 from \"medial\" back to \"A\""},
      {true, "renamed the muscle from \"flexor test\" back to \"\""},
      {false, "renamed the muscle from \"\" to \"flexor test\""},
      {false, "renamed head 1 from \"A\" to \"medial\""},
  };
  for (const auto& s : steps) {
    const MuscleEditor::EditOutcome r = s.undo ? app.undo() : app.redo();
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.what, s.what);
  }
}
