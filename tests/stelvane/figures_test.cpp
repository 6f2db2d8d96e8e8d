// the figures a study publishes, on phantom muscles of known answer through the command
// line: pennation against aponeuroses and at parallel-fibred ends, volumes (the alpha shape
// against the hull, heads that add up to their muscle), n/a with its reason for what cannot
// be measured, layers in frames that disagree, the settings written beside the tables, and
// a line of action read off the arm's readout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "model/reference_frame.h"
#include "tests/stelvane/point_file_text.h"
#include "tests/stelvane/stelvane_run.h"
#include "tests/support/phantom_muscles.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/running_arm.h"

namespace {
using Row = std::map<std::string, std::string>;

// a CSV file as rows keyed by the header's names (quoted cells as the writer quotes them)
std::vector<Row> readCsv(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> cells{""};
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cells.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = !quoted;
      } else if (c == ',' && !quoted) {
        cells.emplace_back();
      } else {
        cells.back() += c;
      }
    }
    rows.push_back(cells);
  }
  std::vector<Row> out;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    Row row;
    for (std::size_t c = 0; c < rows[0].size() && c < rows[r].size(); ++c)
      row[rows[0][c]] = rows[r][c];
    out.push_back(row);
  }
  return out;
}

Row rowWhere(const std::vector<Row>& rows, const std::string& column, const std::string& start) {
  for (const Row& r : rows)
    if (r.at(column).rfind(start, 0) == 0) return r;
  ADD_FAILURE() << "no row whose " << column << " starts with " << start;
  return {};
}

TestLayer layerOf(const PhantomHead& head, unsigned seed, double noise = 0.1) {
  std::mt19937 random(seed);
  TestLayer layer;
  layer.fibres = digitiseHead(head, random, noise);
  return layer;
}

// straight fibres along x between the planes x = 0 and x = length, on a grid across
PhantomHead strap(double length, int rows, int columns) {
  PhantomHead head;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j)
      head.fibres.push_back({{0, 4.0 * i, 4.0 * j}, {1, 0, 0}, length, 0});
  return head;
}

// a spindle: fibres from a tendon's disc to the other's, bowing out to r at their middle
std::vector<Fibre> fusiform(std::mt19937& random) {
  std::normal_distribution<double> noise(0, 0.1);
  std::vector<Fibre> layer;
  for (int ring = 0; ring <= 3; ++ring)
    for (int k = 0; k < (ring ? 8 * ring : 1); ++k) {
      const double phi = 2 * kPhantomPi * k / (ring ? 8 * ring : 1), r = 2.5 * ring;
      Fibre f;
      for (int s = 0; s <= 20; ++s) {
        const double t = s / 20.0, bow = r * (0.3 + 0.7 * std::sin(kPhantomPi * t));
        f.push_back({100 * t + noise(random), bow * std::cos(phi) + noise(random),
                     bow * std::sin(phi) + noise(random)});
      }
      layer.push_back(f);
    }
  return layer;
}

// fibres along z from 0 to height through a cross-section's points, 2 mm apart along
std::vector<Fibre> prism(const std::vector<std::pair<double, double>>& section, double height) {
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0, 0.1);
  std::vector<Fibre> layer;
  for (const auto& [x, y] : section) {
    Fibre f;
    for (double z = 0; z <= height + 1e-9; z += 2)
      f.push_back({x + noise(random), y + noise(random), z + noise(random)});
    layer.push_back(f);
  }
  return layer;
}

std::vector<std::pair<double, double>> box(double w, double d) {
  std::vector<std::pair<double, double>> s;
  for (double x = 0; x <= w + 1e-9; x += 4)
    for (double y = 0; y <= d + 1e-9; y += 4) s.emplace_back(x, y);
  return s;
}

// rings from r0 to r1 about 3 mm apart, through `turn` of a circle, points 3 mm apart
std::vector<std::pair<double, double>> annulus(double r0, double r1, double turn) {
  std::vector<std::pair<double, double>> s;
  const int rings = int(std::ceil((r1 - r0) / 3));
  for (int i = 0; i <= rings; ++i) {
    const double r = r0 + (r1 - r0) * i / rings;
    const int n = std::max(1, int(std::ceil(turn * r / 3)));
    const bool closed = turn > 6.28;
    for (int k = 0; k < n + (closed ? 0 : 1); ++k)
      s.emplace_back(r * std::cos(turn * k / n), r * std::sin(turn * k / n));
  }
  return s;
}

TestMuscle oneLayer(const std::string& name, std::vector<Fibre> fibres) {
  TestLayer layer;
  layer.fibres = std::move(fibres);
  return {name, {{"h", {layer}}}};
}

double number(const Row& r, const std::string& column) {
  const std::string& cell = r.at(column);
  EXPECT_NE(cell, "n/a") << column;
  return std::atof(cell.c_str());
}

struct Study {
  std::vector<Row> regions, volumes;
  std::string err;
};

Study report(const TempDir& dir, const std::string& name, const TestMuscle& m,
             std::vector<std::string> options) {
  writeFile(dir.file(name + ".raw"), rawText(m));
  std::vector<std::string> args{"report", dir.file(name + ".raw"), "--csv", dir.file(name)};
  args.insert(args.end(), options.begin(), options.end());
  const ProgramResult r = stelvane(args);
  EXPECT_EQ(r.status, 0) << r.err;
  return {readCsv(dir.file(name + "/regions.csv")), readCsv(dir.file(name + "/volumes.csv")),
          r.err};
}
}  // namespace

// each case: the muscle's median PA at both ends, or n/a with the reason
TEST(StelvaneFigures, PennationIsTheAngleToAnAponeurosisOrSaysTheMuscleIsParallel) {
  TempDir dir;
  std::mt19937 random(3);
  const std::vector<std::string> axisX{"--axis", "0", "0", "0", "100", "0", "0"};
  struct Case {
    std::string name;
    TestMuscle muscle;
    std::vector<std::string> options;
    double pa;         // expected at both ends; below 0: n/a
    const char* note;  // in the muscle's notes
  };
  const std::vector<Case> cases{
      {"strap", oneLayer("strap", layerOf(strap(80, 4, 5), 1).fibres), axisX, 0,
       "parallel-fibred at this end"},
      {"strap-no-axis",
       oneLayer("strap", layerOf(strap(80, 4, 5), 1).fibres),
       {},
       -1,
       "and no --axis"},
      {"uni5", oneLayer("u5", layerOf(unipennate(5, 8, 6, 5), 2).fibres), {}, 5, ""},
      {"uni20", oneLayer("u20", layerOf(unipennate(20, 15, 6, 5), 3).fibres), {}, 20, ""},
      {"uni45", oneLayer("u45", layerOf(unipennate(45, 20, 6, 5), 4).fibres), {}, 45, ""},
      {"uni70", oneLayer("u70", layerOf(unipennate(70, 30, 6, 5), 5).fibres), {}, 70, ""},
      {"bipennate",
       {"bi",
        {{"a", {layerOf(unipennate(20, 15, 5, 5), 6)}},
         {"b", {layerOf(unipennate(20, 15, 5, 5, true), 7)}}}},
       {},
       20,
       ""},
      {"fusiform", oneLayer("fusi", fusiform(random)), axisX, 0, "parallel-fibred at this end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Study s = report(dir, c.name, c.muscle, c.options);
    const Row muscle = rowWhere(s.regions, "region", "muscle");
    const Row volume = rowWhere(s.volumes, "part", "muscle");
    for (const char* end : {"pa_proximal_deg_median", "pa_distal_deg_median"}) {
      if (c.pa < 0) {
        EXPECT_EQ(muscle.at(end), "n/a") << end;
      } else {
        EXPECT_NEAR(number(muscle, end), c.pa, c.pa == 0 ? 1.5 : 1.0) << end;
      }
    }
    EXPECT_NE(muscle.at("notes").find(c.note), std::string::npos) << muscle.at("notes");
    if (c.pa < 0) {
      // no angle, so no PCSA·cos: never a cosine of 90 degrees
      EXPECT_EQ(volume.at("pcsa_cos_mm2"), "n/a");
      EXPECT_NE(volume.at("notes").find("no pennation"), std::string::npos) << volume.at("notes");
    } else {
      EXPECT_NEAR(
          number(volume, "pcsa_cos_mm2"),
          number(volume, "pcsa_mm2") * std::cos(number(volume, "mean_pa_deg") * kPhantomPi / 180),
          0.01);
      EXPECT_GT(number(volume, "pcsa_cos_mm2"), 0.3 * number(volume, "pcsa_mm2"));
    }
  }
}

// each case: the volume (its source said) against the true one, the hull beside it
TEST(StelvaneFigures, TheAlphaShapeFollowsTheMuscleWhereTheHullBridgesIt) {
  TempDir dir;
  struct Case {
    std::string name;
    std::vector<Fibre> fibres;
    double truth, tolerance, hullAbove;  // hull at least truth * hullAbove
  };
  const double pi = kPhantomPi;
  const std::vector<Case> cases{
      {"box", prism(box(40, 20), 60), 40 * 20 * 60, 0.05, 0.95},
      {"cylinder", prism(annulus(0, 15, 2 * pi), 60), pi * 15 * 15 * 60, 0.05, 0.95},
      {"half-annulus", prism(annulus(20, 40, pi), 30), pi / 2 * (40 * 40 - 20 * 20) * 30, 0.10,
       1.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Study s = report(dir, c.name, oneLayer(c.name, c.fibres), {});
    const Row v = rowWhere(s.volumes, "part", "muscle");
    EXPECT_EQ(v.at("volume_from"), "alpha shape");
    EXPECT_NEAR(number(v, "volume_mm3"), c.truth, c.tolerance * c.truth);
    EXPECT_EQ(v.at("alpha_shape_mm3"), v.at("volume_mm3"));
    EXPECT_GT(number(v, "hull_mm3"), c.hullAbove * c.truth);
  }
}

// heads and muscle in one table never contradict each other, whatever was weighed
TEST(StelvaneFigures, HeadVolumesAddUpToTheMuscles) {
  TempDir dir;
  const TestMuscle bi{"bi",
                      {{"a", {layerOf(unipennate(20, 15, 5, 5), 6)}},
                       {"b", {layerOf(unipennate(30, 10, 4, 5, true), 7)}}}};
  const double perGram = 1000 / 1.056;
  struct Case {
    std::string name;
    std::vector<std::string> options;
    const char* muscleFrom;
    const char* headFrom;  // of head 2
    double muscle;         // mm3; 0: the alpha shape, whatever it is
  };
  const std::vector<Case> cases{
      {"estimate", {}, "alpha shape", "share of muscle's alpha shape", 0},
      {"mass", {"--mass", "48"}, "mass", "share of muscle's mass", 48 * perGram},
      {"one head weighed",
       {"--mass", "48", "--head-mass", "1=20"},
       "mass",
       "share of muscle's mass",
       48 * perGram},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Study s = report(dir, "bi-" + std::to_string(&c - cases.data()), bi, c.options);
    const Row muscle = rowWhere(s.volumes, "part", "muscle");
    const Row a = rowWhere(s.volumes, "part", "head 1");
    const Row b = rowWhere(s.volumes, "part", "head 2");
    EXPECT_EQ(muscle.at("volume_from"), c.muscleFrom);
    EXPECT_EQ(b.at("volume_from"), c.headFrom);
    if (c.muscle > 0) {
      EXPECT_NEAR(number(muscle, "volume_mm3"), c.muscle, 0.01);
    }
    EXPECT_NEAR(number(a, "volume_mm3") + number(b, "volume_mm3"), number(muscle, "volume_mm3"),
                0.01);
    // a head's PCSA is never above its muscle's sum
    EXPECT_LT(number(a, "pcsa_mm2"), number(muscle, "pcsa_mm2") * 1.01 + number(b, "pcsa_mm2"));
  }
  // heads weighed heavier than their muscle leave nothing to share: n/a, said why
  const Study over = report(dir, "over", bi, {"--mass", "10", "--head-mass", "1=20"});
  const Row b = rowWhere(over.volumes, "part", "head 2");
  EXPECT_EQ(b.at("volume_mm3"), "n/a");
  EXPECT_NE(b.at("notes").find("weighed heads hold all"), std::string::npos) << b.at("notes");
}

// too little to measure: n/a with the reason in the tables, never 0.000
TEST(StelvaneFigures, NothingIsMeasuredFromNothing) {
  TempDir dir;
  struct Case {
    std::string name;
    std::vector<Fibre> fibres;
    const char* reason;
  };
  const std::vector<Case> cases{
      {"one fibre", {{{0, 0, 0}, {10, 0.2, 0.1}, {20, 0.1, 0.3}, {30, 0, 0}}}, "fewer than 3"},
      {"flat",
       {{{0, 0, 0}, {30, 0, 0}}, {{0, 5, 0}, {30, 5, 0}}, {{0, 10, 0}, {30, 10, 0}}},
       "span no volume"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Study s = report(dir, c.name == "flat" ? "flat" : "one", oneLayer("d", c.fibres), {});
    const Row v = rowWhere(s.volumes, "part", "muscle");
    for (const char* column :
         {"volume_mm3", "hull_mm3", "alpha_shape_mm3", "pcsa_mm2", "pcsa_cos_mm2"})
      EXPECT_EQ(v.at(column), "n/a") << column;
    EXPECT_NE(v.at("notes").find(c.reason), std::string::npos) << v.at("notes");
  }
}

// two layers digitised on other landmarks, each a 20-degree slab: one muscle in the arm's
// axes; refused across them as stored, with the option that would measure them named
TEST(StelvaneFigures, LayersInFramesThatDisagreeAreMeasuredInTheArmsAxesOrRefused) {
  TempDir dir;
  TestLayer first = layerOf(unipennate(20, 15, 5, 5), 8);
  // the second layer's own frame: rotated and moved, its points stored in it
  TestLayer second = layerOf(unipennate(20, 15, 5, 5), 9);
  for (Fibre& f : second.fibres)
    for (Point3& p : f) p.y += 40;
  second.frame = {Point3{150, 20, 30}, Point3{100, 60, 0}, Point3{90, 70, 80}};
  for (Fibre& f : second.fibres)
    for (Point3& p : f) p = expressInFrame(second.frame, p);
  const TestMuscle m{"framed", {{"h", {first, second}}}};
  const Study automatic = report(dir, "auto", m, {});
  const Row muscle = rowWhere(automatic.regions, "region", "muscle");
  EXPECT_NEAR(number(muscle, "pa_proximal_deg_median"), 20, 1);
  EXPECT_NEAR(number(muscle, "pa_distal_deg_median"), 20, 1);
  EXPECT_NE(rowWhere(automatic.volumes, "part", "muscle").at("volume_mm3"), "n/a");

  const Study stored = report(dir, "stored", m, {"--space", "stored"});
  const Row v = rowWhere(stored.volumes, "part", "muscle");
  EXPECT_EQ(v.at("volume_mm3"), "n/a");
  EXPECT_NE(v.at("notes").find("--space arm"), std::string::npos) << v.at("notes");
  const Row whole = rowWhere(stored.regions, "region", "muscle");
  EXPECT_EQ(whole.at("pa_proximal_deg_median"), "n/a");
  EXPECT_NE(whole.at("notes").find("--space arm"), std::string::npos) << whole.at("notes");
  // each layer's own figures stay
  const Row layer = rowWhere(stored.regions, "label", "head 1 layer 2");
  EXPECT_EQ(layer.at("fbl_mm_n"), "25");
  EXPECT_NEAR(number(layer, "fbl_mm_median"), 15 / std::sin(20 * kPhantomPi / 180), 0.5);
}

TEST(StelvaneFigures, TheSettingsOfARunAreWrittenBesideItsTablesAndOnItsPage) {
  TempDir dir;
  writeFile(dir.file("m.raw"), rawText(oneLayer("m", layerOf(unipennate(20, 15, 5, 5), 1).fibres)));
  const ProgramResult r = stelvane({"report", dir.file("m.raw"), "--csv", dir.file("t"), "-o",
                                    dir.file("p.html"), "--mass", "12.5", "--density", "1.06",
                                    "--space", "arm", "--axis", "0", "0", "0", "1", "0", "0"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream in(dir.file("t/settings.json"));
  std::stringstream json;
  json << in.rdbuf();
  const ProgramResult parsed = python(
      "import json,sys\nd=json.load(open(sys.argv[1]))\n"
      "print(d['space'],d['axis'],d['mass_g'],d['density_g_per_cm3'],d['files'][0]['space'],"
      "d['methods'])",
      {dir.file("t/settings.json")});
  EXPECT_EQ(parsed.out,
            "arm 0.000 0.000 0.000 1.000 0.000 0.000 12.500 1.060 arm "
            "/usr/share/doc/stelvane/ARCHITECTURE-FIGURES.md\n")
      << parsed.err << json.str();
  std::ifstream page(dir.file("p.html"));
  std::stringstream html;
  html << page.rdbuf();
  for (const char* shown : {"<td>density_g_per_cm3</td><td>1.060</td>", "<td>axis</td>",
                            "href=\"file:///usr/share/doc/stelvane/ARCHITECTURE-FIGURES.md\"",
                            "space arm (asked for (--space arm))"})
    EXPECT_TRUE(contains(html.str(), shown)) << shown;
}

// a line of action read off the arm's readout and typed into --axis gives the true angle:
// the readout, --space arm and --axis share the arm's axes (x forward, z up)
TEST(StelvaneFigures, ALineOfActionReadOffTheArmGivesTheTrueAngle) {
  TempDir dir;
  ScopedChdir here(dir.path());
  VirtualArmOptions o;
  o.baud = 115200;
  RunningArm arm(o);
  ASSERT_EQ(symlink(arm.slavePath().c_str(), "COM1"), 0);
  const auto readTip = [&](const std::string& move) {
    EXPECT_EQ(arm.command(move).rfind("ok", 0), 0u) << move;
    const ProgramResult shown = stelvane({"arm", "1", "115200"});  // no input: one reading
    EXPECT_EQ(shown.status, 0) << shown.err;
    const std::size_t at = shown.out.rfind("tip ");
    std::vector<std::string> words;
    std::istringstream in(shown.out.substr(at == std::string::npos ? 0 : at + 4));
    for (std::string w; words.size() < 3 && in >> w;) words.push_back(w);
    return words;
  };
  const std::vector<std::string> from = readTip("move 300 0 100");
  const std::vector<std::string> to = readTip("move 300 80 160");
  ASSERT_EQ(from.size() + to.size(), 6u);
  // one fibre along the arm's y; stored in the digitiser's model axes, (x, z, -y) of the arm's
  const Point3 start{250, -20, 120}, end{250, 30, 120};
  const auto model = [](Point3 a) { return Point3{a.x, a.z, -a.y}; };
  writeFile("f.raw", rawText(oneLayer("f", {{model(start), model(end)}})));
  std::vector<std::string> args{"measure", "f.raw", "--csv", "-", "--axis"};
  args.insert(args.end(), from.begin(), from.end());
  args.insert(args.end(), to.begin(), to.end());
  const ProgramResult r = stelvane(args);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<Row> rows = [&] {
    writeFile("table.csv", r.out);
    return readCsv("table.csv");
  }();
  ASSERT_EQ(rows.size(), 1u) << r.out;
  // the true angle between the arm's y and (0, 80, 60): acos(0.8)
  EXPECT_NEAR(number(rows[0], "pennation_deg"), std::acos(0.8) * 180 / kPhantomPi, 0.1) << r.out;
}
