// stelvane convert to the tractography formats, read back by NiBabel (which did not write
// them): the same fibres as the CSV says, in the same order and places to within float32,
// one-point fibres left out, the .trk's per-streamline numbers intact; both spaces; a small
// muscle with the awkward cases, the sample muscle and a muscle of 100 000 points.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/stelvane/point_file_text.h"
#include "tests/stelvane/stelvane_run.h"
#include "tests/support/temp_dir.h"

namespace {
// negative coordinates, an empty and a one-point fibre, a repeated point, a turned frame
TestMuscle awkwardMuscle() {
  TestLayer plain;
  plain.fibres = {{{-40.5, 2, -3}, {4, 6, 3}, {4, 6, 3}, {4, 6, 15.25}}, {}, {{-0.5, 0.25, 7}}};
  TestLayer turned;
  turned.frame = {Point3{100, 10, 0}, Point3{100, 0, 0}, Point3{100, 0, 10}};
  turned.fibres = {{{1, 2, 3}, {2, 2, 3}}, {{0, 0, 0}, {0, -1e-3, 0}, {350.123456, 0, -52.5}}};
  return {"calf", {{"caput longum", {plain}}, {"breve", {turned}}}};
}

// 2 heads x 4 layers x 125 fibres x 100 points, on gently curving paths; every other layer
// in a turned frame
TestMuscle largeMuscle() {
  TestMuscle m{"large", {}};
  for (int h = 0; h < 2; ++h) {
    TestHead head{"head " + std::to_string(h + 1), {}};
    for (int l = 0; l < 4; ++l) {
      TestLayer layer;
      if (l % 2) layer.frame = {Point3{50, 10, -5}, Point3{40, 0, -5}, Point3{40, 3, 20}};
      for (int f = 0; f < 125; ++f) {
        Fibre fibre;
        for (int k = 0; k < 100; ++k) {
          const double t = k * 0.7;
          fibre.push_back({-120 + 3.1 * f + t, 40 * std::sin(t / 30 + h) + l, -60 + 0.37 * k * l});
        }
        layer.fibres.push_back(fibre);
      }
      head.layers.push_back(layer);
    }
    m.heads.push_back(head);
  }
  return m;
}

// compares the fibres of the CSV (two points or more) with both files' streamlines
const char* kStreamlineClient = R"(
import csv, sys
import numpy as np
import nibabel as nib
csv_path, tck_path, trk_path, space = sys.argv[1:5]
with open(csv_path, newline='') as f:
    rows = list(csv.reader(f))[1:]
fibres = {}
for r in rows:
    fibres.setdefault((int(r[0]), int(r[2]), int(r[3])), []).append([float(v) for v in r[5:8]])
fibres = [(k, np.array(p)) for k, p in fibres.items() if len(p) >= 2]
every = np.concatenate([p for _, p in fibres])
reach = np.abs(every).max() + np.ptp(every, axis=0).max()
# one float32 rounding of the point, one of the offset point, and the CSV's six decimals
tol = 2 * float(np.spacing(np.float32(reach))) + 1e-6

def same_points(kind, streamlines):
    if len(streamlines) != len(fibres):
        sys.exit('%s: %d streamlines, the CSV has %d fibres' % (kind, len(streamlines), len(fibres)))
    for (key, p), s in zip(fibres, streamlines):
        if s.shape != p.shape:
            sys.exit('%s: fibre %s has %d points, the CSV %d' % (kind, key, len(s), len(p)))
        err = np.abs(s - p).max()
        if err > tol:
            sys.exit('%s: fibre %s is %g mm off (tolerance %g)' % (kind, key, err, tol))

tck = nib.streamlines.load(tck_path)
same_points('tck', tck.streamlines)
print('tck', len(tck.streamlines), 'streamlines, space', tck.header['space'])

trk = nib.streamlines.load(trk_path)
same_points('trk', trk.streamlines)
props = trk.tractogram.data_per_streamline
print('trk', len(trk.streamlines), 'streamlines, properties', ' '.join(sorted(props.keys())))
for i, (key, p) in enumerate(fibres):
    numbers = tuple(int(props[n][i][0]) for n in ('head', 'layer', 'fibre'))
    if numbers != key:
        sys.exit('trk: streamline %d says %s, the CSV %s' % (i, numbers, key))
    length = np.linalg.norm(np.diff(p, axis=0), axis=1).sum()
    if abs(props['length_mm'][i][0] - length) > 1e-5 * max(1, length):
        sys.exit('trk: fibre %s length %r, the CSV gives %r' % (key, props['length_mm'][i][0], length))
)";

// converts to CSV, TCK and TRK in both spaces and has NiBabel compare them; the reader's
// lines for each space
std::vector<std::string> readBack(const TempDir& dir, const std::string& raw) {
  std::vector<std::string> outputs;
  for (const std::string space : {"stored", "arm"}) {
    const std::string csv = dir.file(space + ".csv"), tck = dir.file(space + ".tck"),
                      trk = dir.file(space + ".trk");
    for (const std::string& out : {csv, tck, trk}) {
      const ProgramResult r = stelvane({"convert", raw, out, "--space", space});
      EXPECT_EQ(r.status, 0) << out << ": " << r.err;
    }
    const ProgramResult read = python(kStreamlineClient, {csv, tck, trk, space});
    EXPECT_EQ(read.status, 0) << space << ": " << read.err;
    outputs.push_back(read.out);
  }
  return outputs;
}
}  // namespace

TEST(StelvaneStreamlines, TckAndTrkReadBackByNibabelAsTheCsvSays) {
  TempDir dir;
  writeFile(dir.file("calf.raw"), rawText(awkwardMuscle()));
  const std::vector<std::string> out = readBack(dir, dir.file("calf.raw"));
  // the one-point fibre is left out: three streamlines
  const std::string properties = "trk 3 streamlines, properties fibre head layer length_mm\n";
  EXPECT_EQ(out.at(0), "tck 3 streamlines, space stored\n" + properties);
  EXPECT_EQ(out.at(1), "tck 3 streamlines, space arm\n" + properties);
}

TEST(StelvaneStreamlines, TheSampleMuscleAndAHundredThousandPoints) {
  TempDir dir;
  const std::vector<std::string> sample = readBack(dir, kSample);
  EXPECT_TRUE(contains(sample.at(0), "tck 34 streamlines")) << sample.at(0);
  EXPECT_TRUE(contains(sample.at(1), "trk 34 streamlines")) << sample.at(1);

  writeFile(dir.file("large.raw"), rawText(largeMuscle()));
  const std::vector<std::string> large = readBack(dir, dir.file("large.raw"));
  EXPECT_TRUE(contains(large.at(0), "tck 1000 streamlines")) << large.at(0);
  EXPECT_TRUE(contains(large.at(1), "trk 1000 streamlines")) << large.at(1);
}

TEST(StelvaneStreamlines, AMuscleWithoutStreamlinesGivesEmptyFilesThatStillOpen) {
  TempDir dir;
  TestLayer layer;
  layer.fibres = {{}, {{1, 2, 3}}};
  writeFile(dir.file("m.raw"), rawText({"m", {{"h", {layer}}}}));
  for (const std::string name : {"m.tck", "m.trk"}) {
    const ProgramResult r = stelvane({"convert", dir.file("m.raw"), dir.file(name)});
    ASSERT_EQ(r.status, 0) << r.err;
    const ProgramResult read = python(
        "import sys, nibabel as nib\nprint(len(nib.streamlines.load(sys.argv[1]).streamlines))",
        {dir.file(name)});
    EXPECT_EQ(read.out, "0\n") << name << ": " << read.err;
  }
}
