#include "tools/stelvane/study_page_data.h"

#include <algorithm>
#include <cmath>

#include "model/point_space.h"

namespace {
// the data's numbers, with a count of those that were not finite (written as null)
struct Numbers {
  std::size_t notFinite = 0;

  // a coordinate of the 3-D view: a hundredth of a millimetre is finer than the screen shows;
  // beyond 1e15 mm in the exponent form, as "%.2f" would spell hundreds of digits
  PageData coordinate(double v) {
    if (!std::isfinite(v)) return missing();
    return asWritten(std::fabs(v) < 1e15 ? "%.2f" : "%.6e", v);
  }
  // a fibre's figure as the fibres table writes it, so the page's numbers are the table's
  PageData figure(bool has, double v) {
    if (!has) return nullptr;
    if (!std::isfinite(v)) return missing();
    return asWritten("%f", v);
  }
  PageData missing() {
    ++notFinite;
    return nullptr;
  }
};

const char* const kAxes[] = {"x", "y", "z"};

double axisValue(const Point3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// the 3-D view: the shown fibres' points, a null between fibres, and which fibre each is
PageData viewData(Numbers& d, const MuscleStudy& m, PointSpace space, std::size_t budget) {
  const std::vector<Head>& heads = m.file.muscle.heads;
  std::size_t points = 0;
  const std::size_t step = viewStep(m, budget, points);
  const auto& fibres = m.architecture.fibres;
  PageData view = {{"step", step}, {"points", points}};
  PageData xyz[3] = {PageData::array(), PageData::array(), PageData::array()};
  PageData fibre = PageData::array(), size = PageData::array();
  for (std::size_t i = 0; i < fibres.size(); i += step) {
    const FibreArchitecture& f = fibres[i];
    const Layer& layer = heads[f.head].layers[f.layer];
    const Fibre& stored = layer.fibres[f.fibre];
    for (int axis = 0; axis < 3; ++axis) {
      for (const Point3& p : stored)
        xyz[axis].push_back(d.coordinate(axisValue(pointInSpace(space, layer.frame, p), axis)));
      xyz[axis].push_back(nullptr);
    }
    fibre.push_back(i);
    size.push_back(stored.size());
  }
  for (int axis = 0; axis < 3; ++axis) view[kAxes[axis]] = std::move(xyz[axis]);
  view["fibre"] = std::move(fibre);
  view["size"] = std::move(size);
  return view;
}

// one fitted attachment surface as a kGrid x kGrid grid over the extent of the fibre ends it
// serves: points of its best plane taken to their nearest on the surface; empty when the
// ends span no area
constexpr int kGrid = 12;
std::vector<Point3> surfaceGrid(const MuscleStudy& m, unsigned h, int end) {
  const HeadArchitecture& head = m.architecture.heads[h];
  const AttachmentSurface& s = end == 0 ? head.proximal : head.distal;
  double low[2] = {HUGE_VAL, HUGE_VAL}, high[2] = {-HUGE_VAL, -HUGE_VAL};
  for (const FibreArchitecture& f : m.architecture.fibres) {
    if (f.head != h) continue;
    const Point3 p = (end == 0) == f.startIsProximal ? f.smooth.start : f.smooth.end;
    const double at[2] = {dot(p - s.origin, s.u), dot(p - s.origin, s.v)};
    for (int k = 0; k < 2; ++k) {
      low[k] = std::min(low[k], at[k]);
      high[k] = std::max(high[k], at[k]);
    }
  }
  std::vector<Point3> grid;
  if (!(low[0] < high[0]) || !(low[1] < high[1])) return grid;
  for (int i = 0; i < kGrid; ++i)
    for (int j = 0; j < kGrid; ++j) {
      const double a = low[0] + (high[0] - low[0]) * i / (kGrid - 1);
      const double b = low[1] + (high[1] - low[1]) * j / (kGrid - 1);
      grid.push_back(nearestOnSurface(s, s.origin + s.u * a + s.v * b).point);
    }
  return grid;
}

// a surface's grid as the charting library's surface takes it: per axis, rows of points
PageData surfaceData(Numbers& d, const std::string& name, const std::vector<Point3>& grid) {
  PageData surface = {{"name", name}};
  for (int axis = 0; axis < 3; ++axis) {
    PageData rows = PageData::array();
    for (int i = 0; i < kGrid; ++i) {
      PageData row = PageData::array();
      for (int j = 0; j < kGrid; ++j)
        row.push_back(d.coordinate(axisValue(grid[i * kGrid + j], axis)));
      rows.push_back(std::move(row));
    }
    surface[kAxes[axis]] = std::move(rows);
  }
  return surface;
}

PageData surfacesData(Numbers& d, const MuscleStudy& m) {
  PageData surfaces = PageData::array();
  for (unsigned h = 0; h < m.architecture.heads.size(); ++h) {
    const HeadArchitecture& head = m.architecture.heads[h];
    if (head.isSurface) continue;
    for (int end = 0; end < 2; ++end) {
      const AttachmentSurface& s = end == 0 ? head.proximal : head.distal;
      if (!s.fitted) continue;
      const std::vector<Point3> grid = surfaceGrid(m, h, end);
      if (grid.empty()) continue;
      surfaces.push_back(
          surfaceData(d,
                      "head " + std::to_string(h + 1) + (end == 0 ? " proximal " : " distal ") +
                          surfaceKindName(s.degree) + ", RMS " + fixed3(s.rms) + " mm",
                      grid));
    }
  }
  return surfaces;
}

PageData headsData(const MuscleStudy& m) {
  PageData heads = PageData::array();
  for (unsigned h = 0; h < m.architecture.heads.size(); ++h)
    if (!m.architecture.heads[h].isSurface)
      heads.push_back({{"head", h}, {"name", headPlace(m.file.muscle, h)}});
  return heads;
}

// what a muscle's plots leave out: n coordinates of the view, then n figures
std::string leftOut(std::size_t view, std::size_t figures) {
  std::string left;
  if (view)
    left = "the 3-D view leaves out " + std::to_string(view) +
           " coordinates that are not finite numbers";
  if (figures)
    left += (left.empty() ? "" : "; ") + std::string("the plots leave out ") +
            std::to_string(figures) + " figures that are not finite numbers";
  return left;
}

// per muscle: its names, the 3-D view, the heads of fibres, and every fibre's head and
// figures (the rows of the fibres table, in its order); what its plots leave out
PageData muscleData(const MuscleStudy& m, PointSpace space, std::size_t budget, std::string& left) {
  Numbers d;
  // the arm's axes stand z up, the stored (the digitiser's model axes) y up
  PageData muscle = {{"name", muscleLabel(m.file.muscle)},
                     {"label", m.label},
                     {"file", m.file.path},
                     {"up", space == PointSpace::arm ? "z" : "y"}};
  muscle["view"] = viewData(d, m, space, budget);
  muscle["surfaces"] = surfacesData(d, m);
  const std::size_t view = d.notFinite;
  muscle["heads"] = headsData(m);
  PageData head = PageData::array(), fbl = PageData::array(), pap = PageData::array(),
           pad = PageData::array();
  for (const FibreArchitecture& f : m.architecture.fibres) {
    head.push_back(f.head);
    fbl.push_back(d.figure(true, f.length));
    pap.push_back(d.figure(f.hasPaProximal, f.paProximal));
    pad.push_back(d.figure(f.hasPaDistal, f.paDistal));
  }
  muscle["head"] = std::move(head);
  muscle["fbl"] = std::move(fbl);
  muscle["pap"] = std::move(pap);
  muscle["pad"] = std::move(pad);
  left = leftOut(view, d.notFinite - view);
  return muscle;
}

// the muscles' PCSA as their volume table shows it; one not finite is no bar
PageData pcsaData(const Study& study, bool cosine, std::vector<std::string>& left) {
  PageData bars = PageData::array();
  for (std::size_t i = 0; i < study.muscles.size(); ++i) {
    const Pcsa& p = study.muscles[i].volumes.front().pcsa;
    const double v = cosine ? p.areaCosine : p.area;
    const bool has = p.valid && (!cosine || p.hasPennation);
    bars.push_back(has && std::isfinite(v) ? PageData(asWritten("%.3f", v)) : PageData());
    if (has && !std::isfinite(v))
      left[i] += (left[i].empty() ? "" : "; ") + std::string("its PCSA is not a finite number");
  }
  return bars;
}
}  // namespace

std::size_t viewBudget(std::size_t muscles) {
  return std::min(kViewPoints,
                  std::max(kMinViewPoints, kPageViewPoints / std::max<std::size_t>(muscles, 1)));
}

std::size_t viewStep(const MuscleStudy& m, std::size_t budget, std::size_t& points) {
  const std::vector<Head>& heads = m.file.muscle.heads;
  points = 0;
  for (const FibreArchitecture& f : m.architecture.fibres)
    points += heads[f.head].layers[f.layer].fibres[f.fibre].size();
  return points > budget ? (points + budget - 1) / budget : 1;
}

std::vector<std::string> writeStudyData(const Study& study, TextOutput& out) {
  std::vector<std::string> left(study.muscles.size());
  PageData data = {{"muscles", PageData::array()}};
  for (std::size_t i = 0; i < study.muscles.size(); ++i)
    data["muscles"].push_back(muscleData(study.muscles[i], study.muscles[i].space.space,
                                         viewBudget(study.muscles.size()), left[i]));
  data["pcsa"] = pcsaData(study, false, left);
  data["pcsaCos"] = pcsaData(study, true, left);
  out.text("var STUDY=");
  out.text(scriptJson(data));
  out.text(";\n");
  return left;
}
