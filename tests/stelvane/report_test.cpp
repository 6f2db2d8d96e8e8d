// stelvane report: the page opened in Debian's headless Chromium (no script error, every
// plot drawn, the numbers on the page equal to the tables'), the tables' PCSA against its
// formula, a study of twelve muscles as one page and one summary, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "tests/stelvane/point_file_text.h"
#include "tests/stelvane/stelvane_run.h"
#include "tests/support/phantom_muscles.h"
#include "tests/support/temp_dir.h"

namespace {
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// a phantom muscle of one or two heads as a point file; the heads named "head a", "head b"
// unless names are given
void writePhantom(const std::string& path, const std::string& name,
                  const std::vector<PhantomHead>& heads, unsigned seed,
                  const std::vector<std::string>& headNames = {}) {
  std::mt19937 random(seed);
  TestMuscle muscle{name, {}};
  for (std::size_t h = 0; h < heads.size(); ++h) {
    TestLayer layer;
    layer.fibres = digitiseHead(heads[h], random, 0.1);
    muscle.heads.push_back(
        {h < headNames.size() ? headNames[h] : "head " + std::string(1, char('a' + h)), {layer}});
  }
  writeFile(path, rawText(muscle));
}

// the page after its scripts ran, as Chromium's DOM (headless, offline, a fresh profile)
ProgramResult browse(const std::string& page, const TempDir& dir) {
  return runProgram({"/usr/bin/chromium", "--headless", "--no-sandbox", "--disable-gpu",
                     "--enable-unsafe-swiftshader", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--user-data-dir=" + dir.file("profile"),
                     // a laptop's screen: the page must read there without scrolling sideways
                     "--window-size=1280,800", "--virtual-time-budget=20000",
                     "--enable-logging=stderr", "--v=0", "--dump-dom", "file://" + page});
}

// the page's root element after its scripts ran: what they found, as its attributes
std::string pageStatus(const ProgramResult& shown) {
  const std::size_t root = shown.out.find("<html");
  if (root == std::string::npos) return "no page: " + shown.err.substr(0, 2000);
  return shown.out.substr(root, shown.out.find('>', root) - root);
}

// Python reads the page's tables and the CSV files and compares their numbers row by row:
// prints "same N" or what differs
const char* const kCompare = R"(
import csv, html.parser, json, re, sys
dom, folder, files = open(sys.argv[1]).read(), sys.argv[2], sys.argv[3:]
class Tables(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(); self.tables = {}; self.id = None; self.row = None; self.cell = None
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'table': self.id = a.get('id'); self.tables[self.id] = []
        elif tag == 'tr' and self.id: self.row = []
        elif tag == 'td' and self.row is not None: self.cell = ''
    def handle_endtag(self, tag):
        if tag == 'td' and self.cell is not None: self.row.append(self.cell); self.cell = None
        elif tag == 'tr' and self.row is not None:
            if self.row: self.tables[self.id].append(self.row)
            self.row = None
        elif tag == 'table': self.id = None
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
t = Tables(); t.feed(dom)
nums = lambda cells: re.findall(r'-?\d+(?:\.\d+)?', ' '.join(cells))
compared = 0
for name, first in (('regions', 3), ('volumes', 2), ('surfaces', 2)):
    rows = list(csv.reader(open(folder + '/' + name + '.csv')))[1:]
    for i, f in enumerate(files):
        want = [nums(r[first:]) for r in rows if r[0] == f]
        got = [nums(r) for r in t.tables.get(name + '-' + str(i), [])]
        if want != got: print('differ', name, i, want[:2], got[:2]); sys.exit(1)
        compared += len(want)
# the summary's first cell is the specimen's label, which the CSV does not hold
summary = [nums(r[1:]) for r in t.tables.get('summary-regions', [])]
want = [nums(r) for r in list(csv.reader(open(folder + '/regions.csv')))[1:] if r[2] == 'muscle']
if summary != want: print('summary differs'); sys.exit(1)
# every fibre's figures in the page's data (the histograms and the view's colours)
data = json.loads(re.search(r'var STUDY=(.*?);\n', dom, re.S).group(1))
fibres = list(csv.DictReader(open(folder + '/fibres.csv')))
for i, f in enumerate(files):
    rows = [r for r in fibres if r['file'] == f]
    m = data['muscles'][i]
    for key, column in (('fbl', 'fbl_mm'), ('pap', 'pa_proximal_deg'), ('pad', 'pa_distal_deg')):
        want = [float(r[column]) if r[column] else None for r in rows]
        if m[key] != want: print('differ', key, i, want[:3], m[key][:3]); sys.exit(1)
        compared += len(want)
print('same', compared)
)";
}  // namespace

TEST(StelvaneReport, ThePageOpensInABrowserWithEveryPlotAndTheTablesNumbers) {
  TempDir dir;
  const std::string bipennate = dir.file("bipennate.raw");
  writePhantom(bipennate, "bipennate", {unipennate(25, 18, 6, 5), unipennate(25, 18, 6, 5, true)},
               1);
  const ProgramResult r =
      stelvane({"report", kSample, bipennate, "--space", "arm", "-o", dir.file("study.html"),
                "--csv", dir.file("tables"), "--mass", "9.5", "--mass", "21"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = readAll(dir.file("study.html"));
  // self-contained: no address to fetch anything from
  EXPECT_EQ(page.find("src=\"http"), std::string::npos);
  EXPECT_EQ(page.find("<link"), std::string::npos);

  const ProgramResult shown = browse(dir.file("study.html"), dir);
  ASSERT_EQ(shown.status, 0) << shown.err;
  const std::string status = pageStatus(shown);
  // the browser's own console: no uncaught error, no resource that failed to load
  EXPECT_FALSE(contains(shown.err, "Uncaught")) << shown.err;
  EXPECT_FALSE(contains(shown.err, "Failed to load")) << shown.err;
  EXPECT_FALSE(contains(status, "data-errors")) << status;
  // per muscle a view and two histograms, and four plots across muscles, each drawn
  EXPECT_TRUE(contains(status, "data-plots=\"10\"")) << status;
  EXPECT_TRUE(contains(status, "data-drawn=\"10\"")) << status;
  // at 1280 px no table wider than its place, and the page no wider than the window
  EXPECT_FALSE(contains(status, "data-wide")) << status;

  writeFile(dir.file("dom.html"), shown.out);
  const ProgramResult same =
      python(kCompare, {dir.file("dom.html"), dir.file("tables"), kSample, bipennate});
  EXPECT_EQ(same.status, 0) << same.out << same.err;
  EXPECT_TRUE(contains(same.out, "same ")) << same.out;
  // provenance: each file's digest as coreutils computes it, the version, the date
  for (const std::string& file : {kSample, bipennate}) {
    const std::string digest = runProgram({"/usr/bin/sha256sum", file}).out.substr(0, 64);
    EXPECT_TRUE(contains(page, "SHA-256 <code>" + digest + "</code>")) << file;
  }
  std::string version = stelvane({"--version"}).out;  // "stelvane 1.2.3\n"
  version.pop_back();
  EXPECT_TRUE(contains(page, "<br>" + version + ", 20")) << version;
}

// volume from the mass, both PCSA formulas from the mean FBL and PA of the fibres table
TEST(StelvaneReport, PcsaFollowsTheMassAndItsFormulas) {
  TempDir dir;
  writePhantom(dir.file("block.raw"), "block", {unipennate(30, 15, 6, 5)}, 3);
  const ProgramResult r = stelvane({"report", dir.file("block.raw"), "--csv", dir.file("t"),
                                    "--mass", "12.5", "--density", "1.06"});
  ASSERT_EQ(r.status, 0) << r.err;
  const ProgramResult check = python(R"(
import csv, math, sys
fibres = list(csv.DictReader(open(sys.argv[1] + '/fibres.csv')))
muscle = [r for r in csv.DictReader(open(sys.argv[1] + '/volumes.csv')) if r['part'].startswith('muscle')][0]
fbl = sum(float(f['fbl_mm']) for f in fibres) / len(fibres)
pa = sum((float(f['pa_proximal_deg']) + float(f['pa_distal_deg'])) / 2 for f in fibres) / len(fibres)
v = 12.5 / 1.06 * 1000
want = [v, fbl, pa, v / fbl, v * math.cos(math.radians(pa)) / fbl]
got = [float(muscle[k]) for k in ('volume_mm3', 'mean_fbl_mm', 'mean_pa_deg', 'pcsa_mm2', 'pcsa_cos_mm2')]
print(muscle['volume_from'], len(fibres), all(abs(a - b) <= 0.0011 for a, b in zip(want, got)), want, got)
)",
                                     {dir.file("t")});
  EXPECT_TRUE(contains(check.out, "mass 30 True")) << check.out << check.err;
}

TEST(StelvaneReport, TwelveMusclesGiveOnePageAndOneSummary) {
  TempDir dir;
  std::vector<std::string> args{"report"};
  for (int i = 0; i < 12; ++i) {
    const std::string path = dir.file("m" + std::to_string(i) + ".raw");
    writePhantom(path, "muscle " + std::to_string(i + 1), {unipennate(15 + 3 * i, 12, 5, 5)},
                 unsigned(10 + i));
    args.push_back(path);
  }
  args.insert(args.end(), {"-o", dir.file("study.html"), "--csv", dir.file("t")});
  const ProgramResult r = stelvane(args);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = readAll(dir.file("study.html"));
  const std::size_t summary = page.find("id=\"summary-regions\"");
  ASSERT_NE(summary, std::string::npos);
  const std::string table = page.substr(summary, page.find("</table>", summary) - summary);
  std::size_t rows = 0;
  for (std::size_t at = 0; (at = table.find("<tr", at)) != std::string::npos; ++at) ++rows;
  EXPECT_EQ(rows, 13u);  // the header and one row per muscle
  for (int i = 0; i < 12; ++i)
    EXPECT_TRUE(contains(page, "id=\"muscle-" + std::to_string(i) + "\"")) << i;
  const std::string volumes = readAll(dir.file("t/volumes.csv"));
  // no mass: each volume is the alpha shape's estimate, said so
  EXPECT_TRUE(contains(volumes, ",alpha shape,")) << volumes;
  // every muscle's three plots and the four across them, drawn
  const std::string status = pageStatus(browse(dir.file("study.html"), dir));
  EXPECT_TRUE(contains(status, "data-drawn=\"40\"")) << status;
  EXPECT_FALSE(contains(status, "data-errors")) << status;
  EXPECT_FALSE(contains(status, "data-wide")) << status;
}

// a study of more muscles than a browser keeps 3-D views alive: the page opens with what
// is across the muscles drawn, each muscle's plots drawn as it comes near the screen, and
// no view lost to the browser's limit
TEST(StelvaneReport, ManyMusclesAreDrawnAsTheyComeIntoView) {
  TempDir dir;
  std::vector<std::string> args{"report"};
  for (int i = 0; i < 20; ++i) {
    const std::string path = dir.file("m" + std::to_string(i) + ".raw");
    writePhantom(path, "muscle " + std::to_string(i + 1), {unipennate(15 + i, 12, 5, 5)}, 10);
    args.push_back(path);
  }
  args.insert(args.end(), {"-o", dir.file("study.html")});
  const ProgramResult r = stelvane(args);
  ASSERT_EQ(r.status, 0) << r.err;
  // opened at the last muscle, as a link to it would
  const ProgramResult shown = browse(dir.file("study.html") + "#muscle-19", dir);
  const std::string status = pageStatus(shown);
  EXPECT_TRUE(contains(status, "data-lazy=\"20\"")) << status;
  EXPECT_TRUE(contains(status, "data-plots=\"4\" data-drawn=\"4\"") ||
              contains(status, "data-drawn=\"4\" data-plots=\"4\""))
      << status;
  EXPECT_FALSE(contains(status, "data-errors")) << status;
  EXPECT_FALSE(contains(shown.err, "Too many active WebGL contexts")) << shown.err;
  // the muscle on the screen was drawn as it came into view, the first one far above not
  const auto drawnView = [&](int i) {
    const std::size_t at = shown.out.find("id=\"view-" + std::to_string(i) + "\"");
    const std::size_t end = shown.out.find("id=\"fbl-" + std::to_string(i) + "\"");
    return at != std::string::npos && end != std::string::npos &&
           shown.out.substr(at, end - at).find("main-svg") != std::string::npos;
  };
  EXPECT_TRUE(drawnView(19)) << status;
  EXPECT_FALSE(drawnView(0)) << status;
}

// a muscle of more points than the 3-D view shows: the view thinned and the page says so;
// the tables keep every fibre
TEST(StelvaneReport, AVeryLargeMuscleIsThinnedInItsViewAndSaysSo) {
  TempDir dir;
  TestLayer layer;
  for (int f = 0; f < 3100; ++f) {
    Fibre fibre;
    for (int k = 0; k < 50; ++k) fibre.push_back({f * 0.5, double(k), 0.02 * k * (f % 7)});
    layer.fibres.push_back(fibre);
  }
  writeFile(dir.file("large.raw"), rawText({"large", {{"h", {layer}}}}));
  const ProgramResult r = stelvane(
      {"report", dir.file("large.raw"), "-o", dir.file("large.html"), "--csv", dir.file("t")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = readAll(dir.file("large.html"));
  EXPECT_TRUE(contains(page,
                       "The 3-D view is thinned: it shows one fibre in 2 (1550 of 3100 "
                       "fibres; the muscle has 155000 points)"));
  const std::string fibres = readAll(dir.file("t/fibres.csv"));
  EXPECT_EQ(std::count(fibres.begin(), fibres.end(), '\n'), 3101);
}

// Python over the drawn page: per plot across specimens, its categories (the x tick texts
// as the DOM holds them) and its bars; then every element or style a name could have made
const char* const kDrawn = R"(
import re, sys
dom = open(sys.argv[1]).read()
def plot(id, end):
    at = dom.index('id="' + id + '"'); return dom[at:dom.index(end, at)]
for id, end in (('all-fbl', 'id="all-pap"'), ('all-pap', 'id="all-pad"'),
                ('all-pad', 'id="all-pcsa"'), ('all-pcsa', 'id="specimens"')):
    seg = plot(id, end)
    ticks = re.findall(r'class="xtick"><text[^>]*>(.*?)</text>', seg)
    print(id, len(ticks), ticks, seg.count('class="point"'))
for p in (r'<a\b[^>]*example\.org', r'<\w+[^<>]*\sstyle="[^"]*font-size:\s*300px', r'<b>left', r'<img'):
    if re.search(p, dom): print('made from a name:', p)
print('head text' if 'head 1 (&lt;span style="font-size:300px;color:red"&gt;BIG&lt;/span&gt;)'
      in plot('fbl-0', 'id="pa-0"') else 'no head text')
)";

// two specimens whose muscle has one name, a name and labels that look like markup: two
// categories in every plot across them, the names shown as text, no link, element or style
// made from them
TEST(StelvaneReport, SpecimensStayApartAndNamesStayText) {
  TempDir dir;
  const std::string link = "<a href=\"https://example.org/x\">click me</a>";
  const std::string big = "<span style=\"font-size:300px;color:red\">BIG</span>";
  for (const char* f : {"left.raw", "right.raw"})
    writePhantom(dir.file(f), link, {unipennate(25, 18, 6, 5), unipennate(20, 18, 6, 5, true)}, 5,
                 {big, "<img src=x>"});
  const ProgramResult r =
      stelvane({"report", dir.file("left.raw"), dir.file("right.raw"), "--label",
                "<b>left</b> & co", "--label", "@right", "-o", dir.file("study.html")});
  ASSERT_EQ(r.status, 0) << r.err;
  const ProgramResult shown = browse(dir.file("study.html"), dir);
  const std::string status = pageStatus(shown);
  EXPECT_TRUE(contains(status, "data-drawn=\"10\"")) << status;
  EXPECT_FALSE(contains(status, "data-errors")) << status;
  writeFile(dir.file("dom.html"), shown.out);
  const ProgramResult drawn = python(kDrawn, {dir.file("dom.html")});
  const std::string labels = "['&lt;b&gt;left&lt;/b&gt; &amp; co', '@right']";
  for (const char* plot : {"all-fbl 2 ", "all-pap 2 ", "all-pad 2 "})
    EXPECT_TRUE(contains(drawn.out, plot + labels + " 0")) << plot << drawn.out << drawn.err;
  // the PCSA: two bars per specimen, side by side, none stacked on another's
  EXPECT_TRUE(contains(drawn.out, "all-pcsa 2 " + labels + " 4")) << drawn.out;
  EXPECT_FALSE(contains(drawn.out, "made from a name")) << drawn.out;
  EXPECT_TRUE(contains(drawn.out, "head text")) << drawn.out;
  EXPECT_FALSE(contains(drawn.out, "no head text")) << drawn.out;
}

// a name a spreadsheet would take for a formula reaches every CSV behind an apostrophe; a
// negative number stays a number; one apostrophe off gives the name back
TEST(StelvaneReport, CsvCellsAreNeverFormulas) {
  TempDir dir;
  TestLayer layer;
  for (int f = 0; f < 3; ++f) layer.fibres.push_back({{-3.5, -1.0 * f, 2}, {-2, -1.0 * f, 4}});
  const std::vector<std::string> heads{"=HYPERLINK(\"https://example.org/\",\"open\")", "@SUM(A1)",
                                       "\tplain", "-3.5", "'quoted"};
  TestMuscle muscle{"-2+3", {}};
  for (const std::string& h : heads) muscle.heads.push_back({h, {layer}});
  writeFile(dir.file("m.raw"), rawText(muscle));
  ASSERT_EQ(stelvane({"convert", dir.file("m.raw"), dir.file("points.csv")}).status, 0);
  ASSERT_EQ(stelvane({"measure", dir.file("m.raw"), "--csv", dir.file("fibres.csv")}).status, 0);
  ASSERT_EQ(stelvane({"report", dir.file("m.raw"), "--csv", dir.file("t")}).status, 0);
  const ProgramResult check = python(R"(
import csv, sys
d = sys.argv[1]
want = ['=HYPERLINK("https://example.org/","open")', '@SUM(A1)', '\tplain', '-3.5', "'quoted"]
shown = ["'" + h if h[0] in "=@\t'" else h for h in want]
for name, column, muscle in (('points.csv', 'head_name', None), ('fibres.csv', 'head_name', 'muscle'),
                             ('t/fibres.csv', 'head_name', 'muscle'), ('t/regions.csv', None, 'muscle')):
    rows = list(csv.DictReader(open(d + '/' + name, newline='')))
    if column:
        names = list(dict.fromkeys(r[column] for r in rows))
        if names != shown: print(name, 'names', names)
        back = [n[1:] if n.startswith("'") else n for n in names]
        if back != want: print(name, 'back', back)
    if muscle and {r[muscle] for r in rows} != {"'-2+3"}: print(name, 'muscle', {r[muscle] for r in rows})
xs = [float(r['x']) for r in csv.DictReader(open(d + '/points.csv', newline=''))]
print('numbers' if min(xs) == -3.5 else 'mangled', 'done')
)",
                                     {dir.path()});
  EXPECT_EQ(check.out, "numbers done\n") << check.err;
}

// coordinates so large that the figures overflow: n/a in the tables and the CSV, the page's
// data without inf or nan, every plot still drawn, and the command fails saying why
TEST(StelvaneReport, AFigureThatOverflowsIsNaAndThePageStillDraws) {
  TempDir dir;
  // in exponent form: the tests' point writer keeps six decimals in 64 bytes
  std::string text = rawPoint({1, 2, 3}) + "huge\n1\nh\n1\n30\n" + rawPoint({10, 0, 0}) +
                     rawPoint({0, 0, 0}) + rawPoint({0, 0, 10});
  for (int f = 0; f < 30; ++f) {
    text += "5\n";
    for (int k = 0; k < 5; ++k)
      for (double v : {f * 1e200, k * 1e200, 0.1 * k * (f % 3) * 1e200}) {
        char number[32];
        std::snprintf(number, sizeof number, "%.6g\n", v);
        text += number;
      }
  }
  writeFile(dir.file("huge.raw"), text);
  const ProgramResult r = stelvane(
      {"report", dir.file("huge.raw"), "-o", dir.file("huge.html"), "--csv", dir.file("t")});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(contains(r.err, "huge.raw: the plots leave out 30 figures that are not finite"))
      << r.err;
  const ProgramResult data = python(R"(
import json, re, sys
page = open(sys.argv[1]).read()
def refuse(c): raise ValueError(c)
json.loads(re.search(r'var STUDY=(.*?);\n', page, re.S).group(1), parse_constant=refuse)
tables = ''.join(open(sys.argv[2] + '/' + n).read() for n in ('fibres.csv', 'regions.csv'))
print('inf' in tables, 'nan' in tables, 'n/a: not a finite number' in tables)
)",
                                    {dir.file("huge.html"), dir.file("t")});
  EXPECT_EQ(data.out, "False False True\n") << data.err;
  const ProgramResult shown = browse(dir.file("huge.html"), dir);
  const std::string status = pageStatus(shown);
  EXPECT_TRUE(contains(status, "data-drawn=\"7\"")) << status;
  EXPECT_FALSE(contains(status, "data-errors")) << status;
  EXPECT_TRUE(contains(shown.out, "id=\"left-out-0\">Not drawn whole: the plots leave out 30"));
}

TEST(StelvaneReport, RefusesWhatMakesNoSense) {
  TempDir dir;
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"report", kSample, "--csv", dir.file("t"), "--mass", "1", "--mass", "2"},
       "stelvane: --mass: give one mass per file, in the files' order (1 file, 2 masses)"},
      {{"report", kSample}, "nothing to write"},
      {{"report", kSample, "--csv", dir.file("t"), "--surface", "proximal=3"},
       "--surface names head 3, but the file has 2"},
      {{"report", kSample, "-o", kSample}, "is the same file as the input"},
      {{"report", kSample, "--csv", dir.file("t"), "--surface", "middle=1"},
       "stelvane: --surface: \"middle=1\" is not END=HEAD[:LAYER]"},
      // numbers finite and within their stated ranges, so no figure overflows
      {{"report", kSample, "--csv", dir.file("t"), "--mass", "1e308"},
       "stelvane: --mass: \"1e308\" is not a number from 1e-06 to 1e+06 g"},
      {{"report", kSample, "--csv", dir.file("t"), "--density", "1e-308"},
       "stelvane: --density: \"1e-308\" is not a number from 0.5 to 3 g/cm3"},
      {{"report", kSample, "--csv", dir.file("t"), "--density", "nan"}, "\"nan\" is not a number"},
      {{"measure", kSample, "--mass", "inf"}, "--mass: \"inf\" is not a number"},
      {{"report", kSample, "--csv", dir.file("t"), "--head-mass", "1=1e-9"},
       "a mass from 1e-06 to 1e+06 g"},
      {{"report", kSample, "--csv", dir.file("t"), "--axis", "0", "0", "0", "1e308", "0", "0"},
       "stelvane: --axis: \"1e308\" is not a number from -1e+06 to 1e+06 mm"},
      {{"measure", kSample, "--axis", "0", "0", "0", "nan", "0", "0"},
       "--axis: \"nan\" is not a number"},
      {{"report", kSample, "--csv", dir.file("t"), "--axis", "1", "2", "3", "1", "2", "3.0001"},
       "the line of action needs two different points, at least 0.001 mm apart"},
      {{"check", kSample, "--stray-factor", "nan"},
       "--stray-factor: \"nan\" is not a number from 1 to 1e+09"},
      {{"calibrate", "--max-residual", "inf"},
       "--max-residual: \"inf\" is not a number from 1e-06 to 100 mm"},
      // one label per file, never two alike
      {{"report", kSample, kSample, "--csv", dir.file("t"), "--label", "a"},
       "stelvane: --label: give one label per file, in the files' order (2 files, 1 label)"},
      {{"report", kSample, kSample, "--csv", dir.file("t"), "--label", "a", "--label", "a"},
       "stelvane: --label: \"a\" labels two files"},
  };
  for (const auto& c : cases) {
    const ProgramResult r = stelvane(c.args);
    EXPECT_EQ(r.status, 2) << c.error;
    EXPECT_TRUE(contains(r.err, c.error)) << r.err;
  }
}
