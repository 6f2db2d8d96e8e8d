// landmarks touched with the stylus: recorded by the point button once armed (in model axes,
// not the layer's frame), undone and redone as one step, saved beside the point file, which
// stays byte for byte what it was, read back by a load, and a damaged landmark file that
// costs the muscle nothing.
#include "files/landmark_file.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "files/raw_file.h"
#include "model/capture/capture.h"
#include "model/landmark_axis.h"
#include "model/reference_frame.h"
#include "tests/files/muscle_fixture.h"
#include "tests/support/temp_dir.h"

namespace {
constexpr int kPointButton = 1;

// a press and a release of the point button with the tip at (x, y, z) in arm axes
void press(Capture& capture, MuscleEditor& app, float x, float y, float z) {
  const float tip[3] = {x, y, z};
  capture.applySample(SampleTip::fresh, tip, kPointButton, app);
  capture.applySample(SampleTip::fresh, tip, 0, app);
}
}  // namespace

TEST(Landmarks, ArmedPressesRecordThemInModelAxesAsUndoableSteps) {
  MuscleEditor app;
  Capture capture;
  app.setMuscleName("M");
  app.addHead();
  // a layer frame that is not the identity: landmarks must not go through it
  app.setReferencePoint(0, 0, 0, {20, 0, 0});
  app.setReferencePoint(0, 0, 1, {10, 0, 0});
  app.setReferencePoint(0, 0, 2, {10, 0, 10});
  press(capture, app, 1, 2, 3);  // a fibre point
  capture.armLandmark(nextLandmarkName(app.landmarks()));
  press(capture, app, 100, 0, 5);
  capture.armLandmark(nextLandmarkName(app.landmarks()));
  press(capture, app, 200, 0, 5);
  ASSERT_EQ(app.landmarks().size(), 2u);
  EXPECT_EQ(app.landmarks()[0], (Landmark{"origin", {100, 5, 0}}));  // (x, z, -y)
  EXPECT_EQ(app.landmarks()[1], (Landmark{"insertion", {200, 5, 0}}));
  const auto tracedPoints = [&] { return app.muscle().heads[0].layers[0].fibres[0].size(); };
  EXPECT_EQ(tracedPoints(), 1u);  // the landmarks took no fibre point
  EXPECT_TRUE(capture.armedLandmark().empty());
  EXPECT_EQ(nextLandmarkName(app.landmarks()), "landmark 1");

  // touched again: replaced, not added; each an undo step, the fibre point untouched
  capture.armLandmark("origin");
  press(capture, app, 110, 0, 5);
  EXPECT_EQ(app.landmarks()[0].point, (Point3{110, 5, 0}));
  app.undo();
  EXPECT_EQ(app.landmarks()[0].point, (Point3{100, 5, 0}));
  app.undo();
  EXPECT_EQ(app.landmarks().size(), 1u);
  app.redo();
  EXPECT_EQ(app.landmarks().size(), 2u);
  EXPECT_EQ(tracedPoints(), 1u);

  LineOfAction line;
  // the arm's space is in the arm's own axes (z up), as its readout shows them
  ASSERT_EQ(storedLineOfAction(app.muscle(), PointSpace::arm, line), StoredAxis::found);
  EXPECT_EQ(line.from, (Point3{100, 0, 5}));
  // stored space: in the one frame every layer shares
  ASSERT_EQ(storedLineOfAction(app.muscle(), PointSpace::stored, line), StoredAxis::found);
  EXPECT_EQ(line.from, expressInFrame(app.muscle().heads[0].layers[0].frame, {100, 5, 0}));
  app.addLayer();
  app.setReferencePoint(0, 1, 0, {30, 0, 0});
  EXPECT_EQ(storedLineOfAction(app.muscle(), PointSpace::stored, line), StoredAxis::otherFrames);
}

TEST(Landmarks, SavedBesideThePointFileAndLoadedWithIt) {
  TempDir dir;
  ScopedChdir here(dir.path());
  Muscle m;
  m.name = "M";
  addHead(m).layers[0].fibres[0] = {{1, 2, 3}};
  MuscleEditor app;
  app.takeMuscle(m);
  const RawSaveResult plain = exportRaw(app.muscle(), "recover1.raw", {});
  ASSERT_TRUE(plain.ok);
  const std::string pointFile = readFile("M/recover1.raw");
  // a muscle without landmarks leaves no landmark file
  EXPECT_FALSE(fileExists("M/recover1.landmarks.csv"));

  app.recordLandmark("origin", {1.5, -2, 3});
  app.recordLandmark("tendon, notch", {4, 5, 6});
  ASSERT_TRUE(exportRaw(app.muscle(), "recover1.raw", {}).ok);
  EXPECT_EQ(readFile("M/recover1.raw"), pointFile);  // the point file as every reader knows it
  EXPECT_EQ(readFile("M/recover1.landmarks.csv"),
            "name,x_mm,y_mm,z_mm\norigin,1.500000,-2.000000,3.000000\n"
            "\"tendon, notch\",4.000000,5.000000,6.000000\n");

  MuscleEditor loaded;  // a muscle on screen, without landmarks
  loaded.setMuscleName("other");
  loaded.addHead();
  Point3 centre;
  Muscle read;
  const RawLoadResult r = importRaw("M/recover1.raw", read, centre);
  ASSERT_TRUE(r);
  loaded.takeMuscle(std::move(read));
  EXPECT_EQ(r.landmarks, "");
  EXPECT_EQ(loaded.landmarks(), app.landmarks());
  // undoing the load gives back the muscle before it, without these landmarks
  loaded.undo();
  EXPECT_TRUE(loaded.landmarks().empty());

  // all removed by undo and saved again: the file stays, empty, in step with the point file
  app.undo();
  app.undo();
  ASSERT_TRUE(exportRaw(app.muscle(), "recover1.raw", {}).ok);
  EXPECT_EQ(readFile("M/recover1.landmarks.csv"), "name,x_mm,y_mm,z_mm\n");
}

TEST(Landmarks, ADamagedLandmarkFileCostsTheMuscleNothing) {
  TempDir dir;
  ScopedChdir here(dir.path());
  Muscle app;
  app.name = "M";
  addHead(app).layers[0].fibres[0] = {{1, 2, 3}};
  ASSERT_TRUE(exportRaw(app, "recover1.raw", {}).ok);
  for (const char* bad : {"name,x_mm,y_mm,z_mm\norigin,1,2\n", "name,x_mm,y_mm,z_mm\no,1,2,x\n",
                          "hello\n", "name,x_mm,y_mm,z_mm\no,1,2,inf\n"}) {
    std::remove("M/recover1.landmarks.csv");  // a new file, as a save makes it
    writeFile("M/recover1.landmarks.csv", bad);
    Muscle loaded;
    Point3 centre;
    const RawLoadResult r = importRaw("M/recover1.raw", loaded, centre);
    ASSERT_TRUE(r) << bad;
    EXPECT_EQ(loaded.heads[0].layers[0].fibres[0].size(), 1u);
    EXPECT_TRUE(loaded.landmarks.empty());
    EXPECT_NE(r.landmarks.find("M/recover1.landmarks.csv, row "), std::string::npos) << r.landmarks;
    // the next save writes no landmarks over it: what it held is kept under a dated name
    const std::size_t kept = r.landmarks.find("; kept as ");
    ASSERT_NE(kept, std::string::npos) << r.landmarks;
    const std::string keptPath = r.landmarks.substr(kept + 10);
    ASSERT_TRUE(exportRaw(loaded, "recover1.raw", {}).ok);
    EXPECT_EQ(readFile("M/recover1.landmarks.csv"), "name,x_mm,y_mm,z_mm\n");
    EXPECT_EQ(readFile(keptPath), bad) << keptPath;
  }
}
