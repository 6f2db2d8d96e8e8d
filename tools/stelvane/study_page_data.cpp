#include "tools/stelvane/study_page_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/point_space.h"

namespace {
// the data's numbers, with a count of those that were not finite
struct DataOut {
  TextOutput& out;
  std::size_t notFinite = 0;

  void text(std::string_view s) { out.text(s); }
  void put(char c) { out.put(c); }
  // a coordinate of the 3-D view: a hundredth of a millimetre is finer than the screen shows
  void coordinate(double v) {
    if (!std::isfinite(v)) return missing();
    // beyond 1e15 mm "%.2f" would spell hundreds of digits: the exponent form, which JSON reads
    char s[32];
    const int n = std::snprintf(s, sizeof s, std::fabs(v) < 1e15 ? "%.2f" : "%.6e", v);
    out.text(std::string_view(s, std::size_t(std::min(n, int(sizeof s) - 1))));
  }
  // a fibre's figure as the fibres table writes it, so the page's numbers are the table's
  void figure(bool has, double v) {
    if (!has) return out.text("null");
    if (!std::isfinite(v)) return missing();
    out.real(v);
  }
  void missing() {
    ++notFinite;
    out.text("null");
  }
};

void axisValues(DataOut& d, const std::vector<Point3>& points, int axis) {
  for (std::size_t k = 0; k < points.size(); ++k) {
    const Point3& p = points[k];
    if (k) d.put(',');
    d.coordinate(axis == 0 ? p.x : axis == 1 ? p.y : p.z);
  }
}

// the 3-D view: the shown fibres' points, a null between fibres, and which fibre each is
void viewData(DataOut& d, const MuscleStudy& m, PointSpace space) {
  const auto& heads = m.file.model->heads();
  const auto& frames = m.file.model->referencePoints();
  std::size_t points = 0;
  const std::size_t step = viewStep(m, points);
  const auto& fibres = m.architecture.fibres;
  d.text("{\"step\":" + std::to_string(step) + ",\"points\":" + std::to_string(points));
  const char* const axes[] = {"x", "y", "z"};
  std::vector<Point3> shown;
  for (int axis = 0; axis < 3; ++axis) {
    d.text(",\"" + std::string(axes[axis]) + "\":[");
    for (std::size_t i = 0; i < fibres.size(); i += step) {
      const FibreArchitecture& f = fibres[i];
      shown.clear();
      for (const Point3& stored : heads[f.head][f.layer][f.fibre])
        shown.push_back(pointInSpace(space, frames[f.head][f.layer], stored));
      if (!shown.empty()) {
        axisValues(d, shown, axis);
        d.put(',');
      }
      d.text(i + step < fibres.size() ? "null," : "null");
    }
    d.put(']');
  }
  d.text(",\"fibre\":[");
  for (std::size_t i = 0; i < fibres.size(); i += step) {
    if (i) d.put(',');
    d.out.integer(long(i));
  }
  d.text("],\"size\":[");
  for (std::size_t i = 0; i < fibres.size(); i += step) {
    if (i) d.put(',');
    const FibreArchitecture& f = fibres[i];
    d.out.integer(long(heads[f.head][f.layer][f.fibre].size()));
  }
  d.text("]}");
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

void surfaceData(DataOut& d, const MuscleStudy& m) {
  d.put('[');
  bool first = true;
  for (unsigned h = 0; h < m.architecture.heads.size(); ++h) {
    const HeadArchitecture& head = m.architecture.heads[h];
    if (head.isSurface) continue;
    for (int end = 0; end < 2; ++end) {
      const AttachmentSurface& s = end == 0 ? head.proximal : head.distal;
      if (!s.fitted) continue;
      const std::vector<Point3> grid = surfaceGrid(m, h, end);
      if (grid.empty()) continue;
      d.text(first ? "{" : ",{");
      first = false;
      d.text("\"name\":" +
             jsonString("head " + std::to_string(h + 1) + (end == 0 ? " proximal " : " distal ") +
                        surfaceKindName(s.degree) + ", RMS " + fixed3(s.rms) + " mm"));
      const char* const axes[] = {"x", "y", "z"};
      for (int axis = 0; axis < 3; ++axis) {
        d.text(",\"" + std::string(axes[axis]) + "\":[");
        for (int i = 0; i < kGrid; ++i) {
          d.text(i ? ",[" : "[");
          axisValues(d,
                     std::vector<Point3>(grid.begin() + i * kGrid, grid.begin() + (i + 1) * kGrid),
                     axis);
          d.put(']');
        }
        d.put(']');
      }
      d.put('}');
    }
  }
  d.put(']');
}

void headsData(DataOut& d, const MuscleStudy& m) {
  d.text("[");
  bool first = true;
  for (unsigned h = 0; h < m.architecture.heads.size(); ++h) {
    if (m.architecture.heads[h].isSurface) continue;
    d.text(first ? "" : ",");
    first = false;
    d.text("{\"head\":" + std::to_string(h) + ",\"name\":" +
           jsonString("head " + std::to_string(h + 1) + " (" + headLabel(*m.file.model, h) + ")") +
           "}");
  }
  d.text("]");
}

// per muscle: its names, the 3-D view, the heads of fibres, and every fibre's head and
// figures (the rows of the fibres table, in its order); what its plots leave out
std::string muscleData(TextOutput& out, const MuscleStudy& m, PointSpace space) {
  DataOut d{out};
  // the arm's axes stand z up, the stored (the digitiser's model axes) y up
  d.text("{\"name\":" + jsonString(muscleLabel(*m.file.model)) +
         ",\"label\":" + jsonString(m.label) + ",\"file\":" + jsonString(m.file.path) +
         ",\"up\":\"" + (space == PointSpace::arm ? "z" : "y") + "\",\"view\":");
  viewData(d, m, space);
  d.text(",\"surfaces\":");
  surfaceData(d, m);
  const std::size_t view = d.notFinite;
  d.text(",\"heads\":");
  headsData(d, m);
  const auto& fibres = m.architecture.fibres;
  d.text(",\"head\":[");
  for (std::size_t i = 0; i < fibres.size(); ++i) {
    if (i) d.put(',');
    d.out.integer(long(fibres[i].head));
  }
  const char* const names[] = {"fbl", "pap", "pad"};
  for (int k = 0; k < 3; ++k) {
    d.text("],\"" + std::string(names[k]) + "\":[");
    for (std::size_t i = 0; i < fibres.size(); ++i) {
      const FibreArchitecture& f = fibres[i];
      if (i) d.put(',');
      if (k == 0) d.figure(true, f.length);
      if (k == 1) d.figure(f.hasPaProximal, f.paProximal);
      if (k == 2) d.figure(f.hasPaDistal, f.paDistal);
    }
  }
  d.text("]}");
  std::string left;
  if (view)
    left = "the 3-D view leaves out " + std::to_string(view) +
           " coordinates that are not finite numbers";
  if (d.notFinite > view)
    left += (left.empty() ? "" : "; ") + std::string("the plots leave out ") +
            std::to_string(d.notFinite - view) + " figures that are not finite numbers";
  return left;
}
}  // namespace

std::size_t viewStep(const MuscleStudy& m, std::size_t& points) {
  const auto& heads = m.file.model->heads();
  points = 0;
  for (const FibreArchitecture& f : m.architecture.fibres)
    points += heads[f.head][f.layer][f.fibre].size();
  return points > kViewPoints ? (points + kViewPoints - 1) / kViewPoints : 1;
}

std::string jsonString(const std::string& s) {
  std::string e = "\"";
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      e += '\\';
      e += c;
    } else if (b < 0x20 || c == '<' || c == '>' || c == '&') {
      char u[8];
      std::snprintf(u, sizeof u, "\\u%04x", b);
      e += u;
    } else {
      e += c;
    }
  }
  return e + "\"";
}

std::vector<std::string> writeStudyData(const Study& study, TextOutput& out) {
  std::vector<std::string> left;
  out.text("var STUDY={\"muscles\":[");
  for (std::size_t i = 0; i < study.muscles.size(); ++i) {
    if (i) out.put(',');
    left.push_back(muscleData(out, study.muscles[i], study.muscles[i].space.space));
  }
  // the muscles' PCSA as their volume table shows it; one not finite is no bar
  for (int cosine = 0; cosine < 2; ++cosine) {
    out.text(cosine ? "],\"pcsaCos\":[" : "],\"pcsa\":[");
    for (std::size_t i = 0; i < study.muscles.size(); ++i) {
      const Pcsa& p = study.muscles[i].volumes.front().pcsa;
      if (i) out.put(',');
      const double v = cosine ? p.areaCosine : p.area;
      const bool has = p.valid && (!cosine || p.hasPennation) && std::isfinite(v);
      out.text(has ? fixed3(v) : "null");
      if (p.valid && (!cosine || p.hasPennation) && !std::isfinite(v))
        left[i] += (left[i].empty() ? "" : "; ") + std::string("its PCSA is not a finite number");
    }
  }
  out.text("]};\n");
  return left;
}
