// deleting, renaming, moving and undoing, judged by the point file they leave: undoing
// every step of a sequence gives back the first muscle byte for byte, redoing them all
// the last. a moved fibre stays where it was on the specimen; a deletion and its undo
// move the data instead of copying it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/muscle_folder.h"
#include "files/raw_file.h"
#include "model/operator_messages.h"
#include "model/reference_frame.h"
#include "tests/support/log_capture.h"
#include "tests/support/offline_app.h"
#include "tests/support/temp_dir.h"

namespace {
// the point file the model saves now, as bytes
std::string saved(const MuscleEditor& app) {
  const RawSaveResult r = exportRaw(app.muscle(), "state.raw", {1, 2, 3});
  EXPECT_TRUE(r.ok) << r.path;
  return readFile(r.path);
}

// model axes of a point stored in head h, layer l
Point3 onSpecimen(const MuscleEditor& app, unsigned h, unsigned l, Point3 stored) {
  return frameToModel(app.muscle().heads[h].layers[l].frame, stored);
}

// two heads; head 1 has three layers with three different frames, so a point moved
// between them changes its stored coordinates; fibres of a few points, the last open
std::unique_ptr<MuscleEditor> twoHeadMuscle() {
  auto app = offlineApp();
  app->setMuscleName("calf");
  app->addHead();
  app->setHeadName("medial");
  const ReferencePoints frames[3] = {
      {Point3{10, 0, 0}, Point3{0, 0, 0}, Point3{0, 0, 10}},
      {Point3{3, 1, 1}, Point3{1, 1, 1}, Point3{1, 1, 5}},
      {Point3{0, 20, 5}, Point3{0, 5, 5}, Point3{30, 5, 9}},
  };
  for (unsigned l = 0; l < 3; ++l) {
    if (l > 0) app->addLayer();
    for (unsigned i = 0; i < 3; ++i) app->setReferencePoint(0, l, i, frames[l][i]);
    for (int f = 0; f < 3; ++f) {
      for (int k = 0; k < 4; ++k) app->addPoint({100.0 + 7 * f + l, 3.0 * k, -2.0 * l + 0.5 * k});
      app->addFibre();
    }
  }
  app->addHead();
  app->setHeadName("lateral");
  for (int k = 0; k < 5; ++k) app->addPoint({-50, 2.0 * k, 1});
  app->addFibre();
  app->selectHead(0);
  app->selectLayer(1);
  app->selectFibre(1);
  return app;
}

using Edits = std::function<void(MuscleEditor&)>;
struct Sequence {
  const char* name;
  Edits edits;
};

const Sequence kSequences[] = {
    {"capture and backspace",
     [](MuscleEditor& a) {
       a.addPoint({1, 2, 3});
       a.addPoint({4, 5, 6});
       a.addFibre();
       a.addPoint({7, 8, 9});
       a.deleteLastPoint();  // the fibre with its one point goes
       a.selectFibre(0);
       a.deleteLastPoint();
     }},
    {"every deletion",
     [](MuscleEditor& a) {
       EXPECT_TRUE(a.deleteCurrentFibre().done);
       a.selectLayer(2);
       EXPECT_TRUE(a.deleteCurrentLayer().done);
       a.selectHead(1);
       EXPECT_TRUE(a.deleteCurrentHead().done);
       EXPECT_TRUE(a.deleteCurrentLayer().done);  // one of head 1's two layers left
     }},
    {"renames",
     [](MuscleEditor& a) {
       a.setHeadName("medial gastrocnemius");
       a.setMuscleName("calf 2");
       a.selectHead(1);
       a.setHeadName("lat");
     }},
    {"moves across frames",
     [](MuscleEditor& a) {
       EXPECT_TRUE(a.moveCurrentFibre(+1).done);
       EXPECT_TRUE(a.moveCurrentFibre(-1).done);
       EXPECT_TRUE(a.moveCurrentFibre(-1).done);
       a.selectLayer(2);
       a.selectFibre(0);
       EXPECT_TRUE(a.moveCurrentFibre(-1).done);
     }},
    {"added head, layer and frame",
     [](MuscleEditor& a) {
       a.addHead();
       a.setHeadName("third");
       a.addPoint({1, 1, 1});
       a.addLayer();
       a.setReferencePoint(2, 1, 0, {0, 0, 10});
       a.setReferencePoint(2, 1, 1, {0, 0, 0});
       a.setReferencePoint(2, 1, 2, {10, 0, 0});
       a.addPoint({1, 2, 3});
       a.selectLayer(0);  // leaves a fibre with a point: the layer gains an empty fibre
     }},
    {"a file loaded over the muscle, then edited",
     [](MuscleEditor& a) {
       auto other = offlineApp();
       other->setMuscleName("other");
       other->addHead();
       other->addPoint({5, 5, 5});
       exportRaw(other->muscle(), "other.raw", {0, 0, 0});
       Point3 centre;
       Muscle loaded;
       ASSERT_TRUE(importRaw("other/other.raw", loaded, centre));
       a.takeMuscle(std::move(loaded));
       a.addPoint({6, 6, 6});
       a.addLayer();
     }},
};

TEST(EditHistory, UndoingEverythingGivesTheFirstMuscleAndRedoingItTheLast) {
  TempDir dir;
  ScopedChdir in(dir.path());
  for (const Sequence& s : kSequences) {
    SCOPED_TRACE(s.name);
    auto app = twoHeadMuscle();
    app->history().clear();
    const std::string first = saved(*app);
    const unsigned h = app->currentHead(), l = app->currentLayer(), f = app->currentFibre();
    s.edits(*app);
    const std::string last = saved(*app);
    ASSERT_NE(first, last);
    const std::size_t steps = app->history().undoable();
    for (std::size_t k = 0; k < steps; ++k) ASSERT_TRUE(app->undo().done) << k;
    EXPECT_FALSE(app->undo().done);
    EXPECT_EQ(saved(*app), first);
    EXPECT_EQ(app->muscleName(), "calf");
    EXPECT_EQ(app->currentHead(), h);
    EXPECT_EQ(app->currentLayer(), l);
    EXPECT_EQ(app->currentFibre(), f);
    for (std::size_t k = 0; k < steps; ++k) ASSERT_TRUE(app->redo().done) << k;
    EXPECT_FALSE(app->redo().done);
    EXPECT_EQ(saved(*app), last);
    // half way back and forth again: the steps still fit the muscle they meet
    for (std::size_t k = 0; k < steps / 2; ++k) app->undo();
    for (std::size_t k = 0; k < steps / 2; ++k) app->redo();
    EXPECT_EQ(saved(*app), last);
  }
}

TEST(EditHistory, AMovedFibreKeepsItsPlaceOnTheSpecimen) {
  auto app = twoHeadMuscle();  // head 1, layer 2, fibre 2 current
  const Fibre before = app->muscle().heads[0].layers[1].fibres[1];
  ASSERT_EQ(before.size(), 4u);
  const MuscleEditor::EditOutcome moved = app->moveCurrentFibre(+1);
  ASSERT_TRUE(moved.done);
  EXPECT_EQ(moved.what, "moved fibre 2 of layer 2 of head 1 to fibre 4 of layer 3 of head 1");
  // it becomes the new layer's current fibre, before the layer's open empty fibre
  EXPECT_EQ(app->currentLayer(), 2u);
  EXPECT_EQ(app->currentFibre(), 3u);
  EXPECT_EQ(app->fibreCount(0, 2), 5u);
  EXPECT_TRUE(app->muscle().heads[0].layers[2].fibres[4].empty());
  EXPECT_EQ(app->fibreCount(0, 1), 3u);
  const Fibre& after = app->muscle().heads[0].layers[2].fibres[3];
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t k = 0; k < before.size(); ++k) {
    const Point3 was = onSpecimen(*app, 0, 1, before[k]), is = onSpecimen(*app, 0, 2, after[k]);
    EXPECT_NEAR(is.x, was.x, 1e-9);
    EXPECT_NEAR(is.y, was.y, 1e-9);
    EXPECT_NEAR(is.z, was.z, 1e-9);
    EXPECT_GT(length(after[k] - before[k]), 1.0);  // the frames differ: so do the numbers
  }
  // the first and last layers have nowhere further to go; an empty fibre is not moved
  EXPECT_FALSE(app->moveCurrentFibre(+1).done);
  app->selectFibre(4);
  EXPECT_FALSE(app->moveCurrentFibre(-1).done);
}

TEST(EditHistory, DeletionsSelectLikeBackspaceAndKeepTheLastHeadAndLayer) {
  auto app = twoHeadMuscle();
  // fibre 2 of layer 2 goes: the layer's first empty fibre (its open one) becomes current
  EXPECT_EQ(app->deleteCurrentFibre().what, "deleted fibre 2 of layer 2 of head 1 (4 points)");
  EXPECT_EQ(app->fibreCount(0, 1), 3u);
  EXPECT_EQ(app->currentFibre(), 2u);
  EXPECT_FALSE(app->deleteCurrentFibre().done);  // the empty one is not deleted
  // the layer before becomes current, at its first empty fibre
  EXPECT_EQ(app->deleteCurrentLayer().what, "deleted layer 2 of head 1 (2 fibres, 8 points)");
  EXPECT_EQ(app->layerCount(0), 2u);
  EXPECT_EQ(app->currentLayer(), 0u);
  EXPECT_EQ(app->currentFibre(), 3u);
  EXPECT_EQ(app->deleteCurrentHead().what,
            "deleted head 1 \"medial\" (2 layers, 6 fibres, 24 points)");
  EXPECT_EQ(app->headCount(), 1u);
  EXPECT_EQ(app->muscle().heads[0].name, "lateral");
  EXPECT_FALSE(app->deleteCurrentHead().done);
  EXPECT_FALSE(app->deleteCurrentLayer().done);
  // a layer whose every fibre held points gets an empty one to be current
  app->selectFibre(0);
  EXPECT_TRUE(app->deleteCurrentFibre().done);
  EXPECT_EQ(app->fibreCount(0, 0), 1u);
  app->addPoint({1, 1, 1});
  EXPECT_TRUE(app->deleteCurrentFibre().done);
  EXPECT_EQ(app->fibreCount(0, 0), 1u);
  EXPECT_TRUE(app->muscle().heads[0].layers[0].fibres[0].empty());
}

TEST(EditHistory, UndoingADeletionMovesTheDataBackWithoutACopy) {
  auto app = twoHeadMuscle();
  const Point3* points = app->muscle().heads[0].layers[2].fibres[0].data();
  app->selectHead(0);
  ASSERT_TRUE(app->deleteCurrentHead().done);
  ASSERT_TRUE(app->undo().done);
  EXPECT_EQ(app->muscle().heads[0].layers[2].fibres[0].data(), points);
  EXPECT_EQ(app->currentHead(), 0u);
  ASSERT_TRUE(app->redo().done);
  ASSERT_TRUE(app->undo().done);
  EXPECT_EQ(app->muscle().heads[0].layers[2].fibres[0].data(), points);
}

TEST(EditHistory, HundredsOfStepsBackThenTheOldestAreForgotten) {
  auto app = offlineApp();
  app->addHead();
  app->history().clear();
  const std::size_t steps = EditHistory::kDefaultDepth + 500;
  for (std::size_t k = 0; k < steps; ++k) app->addPoint({double(k), 0, 0});
  EXPECT_EQ(app->history().undoable(), EditHistory::kDefaultDepth);
  while (app->undo().done) {
  }
  EXPECT_EQ(app->muscle().heads[0].layers[0].fibres[0].size(), 500u);
  // a new change drops what could have been redone
  app->redo();
  app->addPoint({0, 0, 0});
  EXPECT_EQ(app->history().redoable(), 0u);
}

// a muscle of `fibres` fibres of 20 points, as a load would hand it over
Muscle loadedMuscle(const std::string& name, unsigned fibres) {
  auto staged = offlineApp();
  staged->history().setDepth(0);
  staged->setMuscleName(name);
  staged->addHead();
  for (unsigned f = 0; f < fibres; ++f) {
    for (int k = 0; k < 20; ++k) staged->addPoint({double(f), double(k), 0});
    staged->addFibre();
  }
  return staged->muscle();
}

std::string toldText() {
  std::string all;
  for (const OperatorMessage& m : operatorMessagesSince(0)) all += m.text + "\n";
  return all;
}

// each load keeps the whole muscle it replaced for its undo: the history lets go of the
// oldest loads to stay within its memory bound (a floor, or twice the muscle), keeps the
// newest whatever its size, and tells the operator what it let go of
TEST(EditHistory, LoadsKeptForUndoStayWithinTheMemoryBound) {
  LogCapture log;
  auto app = offlineApp();
  app->addHead();
  clearOperatorMessages();
  const std::size_t muscle = heldBytes(loadedMuscle("m", 500));
  // the bound: the floor, set here to hold two of these muscles but not three
  const std::size_t bound = muscle * 5 / 2;
  app->history().setByteFloor(bound);
  for (int load = 0; load < 6; ++load) {
    SCOPED_TRACE(load);
    app->takeMuscle(loadedMuscle("m" + std::to_string(load), 500));
    EXPECT_LE(app->history().bytes(), bound);
  }
  // the newest two loads are held, the older forgotten: undo goes back two muscles
  EXPECT_EQ(app->history().undoable(), 2u);
  const std::string told = toldText();
  EXPECT_NE(told.find("Undo history at its memory limit: the oldest 1 step ("), std::string::npos)
      << told;
  EXPECT_NE(told.find("up to \"loaded muscle \"m3\" over muscle \"m2\"\") can no longer be "
                      "undone."),
            std::string::npos)
      << told;
  // the count follows the steps through undo and redo
  const std::size_t held = app->history().bytes();
  ASSERT_TRUE(app->undo().done);
  EXPECT_EQ(app->muscleName(), "m4");
  EXPECT_LT(app->history().bytes(), held);
  ASSERT_TRUE(app->redo().done);
  EXPECT_EQ(app->history().bytes(), held);

  // a load bigger than the bound is still kept as the newest step
  app->history().setByteFloor(0);
  app->takeMuscle(loadedMuscle("small", 1));
  EXPECT_EQ(app->history().undoable(), 1u);
  ASSERT_TRUE(app->undo().done);
  EXPECT_EQ(app->muscleName(), "m5");
}

TEST(EditHistory, ReachingItsDepthIsToldOnce) {
  LogCapture log;
  auto app = offlineApp();
  app->addHead();
  clearOperatorMessages();
  for (std::size_t k = 0; k < EditHistory::kDefaultDepth + 20; ++k) app->addPoint({0, 0, 0});
  const std::string told = toldText();
  const std::string full =
      "Undo history full: the oldest steps are forgotten; the last 1000 can be undone.";
  EXPECT_NE(told.find(full), std::string::npos) << told;
  EXPECT_EQ(told.find(full), told.rfind(full));
}

TEST(EditHistory, TheFirstHeadStaysAndACancelledHeadLeavesNoStep) {
  auto app = offlineApp();
  app->setMuscleName("m");
  app->addHead();
  app->addPoint({1, 1, 1});
  EXPECT_TRUE(app->undo().done);  // the point
  const MuscleEditor::EditOutcome refused = app->undo();
  EXPECT_FALSE(refused.done);
  EXPECT_EQ(app->headCount(), 1u);
  EXPECT_EQ(refused.what, "Nothing more to undo: the muscle keeps its first head.");
  // a head whose name entry was cancelled goes with its step
  const std::size_t steps = app->history().undoable();
  app->addHead();
  app->removeLastHead();
  EXPECT_EQ(app->headCount(), 1u);
  EXPECT_EQ(app->history().undoable(), steps);
  EXPECT_EQ(app->history().redoable(), 0u);
}
}  // namespace
