#include "figures/alpha_shape_volume.h"

#include <CGAL/Delaunay_triangulation_3.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_cell_base_with_info_3.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CellBase = CGAL::Triangulation_cell_base_with_info_3<std::size_t, Kernel>;
using Data =
    CGAL::Triangulation_data_structure_3<CGAL::Triangulation_vertex_base_3<Kernel>, CellBase>;
using Delaunay = CGAL::Delaunay_triangulation_3<Kernel, Data>;

std::vector<Kernel::Point_3> thinned(const std::vector<Fibre>& fibres) {
  std::size_t total = 0;
  for (const Fibre& f : fibres) total += f.size();
  const std::size_t step =
      total > kAlphaShapePoints ? (total + kAlphaShapePoints - 1) / kAlphaShapePoints : 1;
  std::vector<Kernel::Point_3> points;
  points.reserve(total / step + 2 * fibres.size());
  for (const Fibre& f : fibres)
    for (std::size_t i = 0; i < f.size(); ++i)
      if (i % step == 0 || i + 1 == f.size()) points.emplace_back(f[i].x, f[i].y, f[i].z);
  return points;
}

// the squared radius of the circle through a triangle (origin at one corner: a, b the
// others), 0 for one too thin to have a circle the doubles can tell
double triangleSquaredRadius(const Eigen::Vector3d& a, const Eigen::Vector3d& b) {
  const double cross = a.cross(b).squaredNorm();
  const double scale = a.squaredNorm() * b.squaredNorm();
  if (!(cross > 1e-24 * scale)) return 0;
  const double r2 = a.squaredNorm() * b.squaredNorm() * (a - b).squaredNorm() / (4 * cross);
  return std::isfinite(r2) ? r2 : 0;
}

Eigen::Vector3d at(const Delaunay::Cell_handle& c, int i) {
  const Kernel::Point_3& p = c->vertex(i)->point();
  return {p.x(), p.y(), p.z()};
}

// a cell's squared circumradius, worked out in doubles so that a nearly flat cell never
// divides by a zero (the kernel's construction asserts on it). a flat cell (points on a
// grid lie on one sphere in fours) has no circumsphere: its widest face's circle stands for
// it, so it joins as its neighbours do
double squaredRadius(const Delaunay::Cell_handle& c) {
  const Eigen::Vector3d o = at(c, 0), a = at(c, 1) - o, b = at(c, 2) - o, d = at(c, 3) - o;
  const double den = 2 * a.dot(b.cross(d));
  const double scale = a.norm() * b.norm() * d.norm();
  if (std::fabs(den) > 1e-9 * scale) {
    const Eigen::Vector3d num =
        a.squaredNorm() * b.cross(d) + b.squaredNorm() * d.cross(a) + d.squaredNorm() * a.cross(b);
    const double r2 = num.squaredNorm() / (den * den);
    if (std::isfinite(r2)) return r2;
  }
  double widest = 0;
  const Eigen::Vector3d v[4] = {o, at(c, 1), at(c, 2), at(c, 3)};
  for (int i = 0; i < 4; ++i) {
    const Eigen::Vector3d& p = v[(i + 1) % 4];
    widest = std::max(widest, triangleSquaredRadius(v[(i + 2) % 4] - p, v[(i + 3) % 4] - p));
  }
  return widest;
}

std::size_t root(std::vector<std::size_t>& parent, std::size_t i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

// every finite cell, numbered, with its squared circumradius and its volume
struct Cells {
  std::vector<Delaunay::Cell_handle> handles;
  std::vector<double> radius, volume;
};

// false when coordinates so large that a cell's size overflows give no volume (and a nan
// would never join its neighbours)
bool numberCells(const Delaunay& dt, Cells& out) {
  std::vector<Delaunay::Cell_handle>& cells = out.handles;
  cells.reserve(dt.number_of_finite_cells());
  for (auto c = dt.finite_cells_begin(); c != dt.finite_cells_end(); ++c) {
    c->info() = cells.size();
    cells.push_back(c);
  }
  out.radius.resize(cells.size());
  out.volume.resize(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    out.radius[i] = squaredRadius(cells[i]);
    out.volume[i] = std::fabs(dt.tetrahedron(cells[i]).volume());
    if (!std::isfinite(out.radius[i]) || !std::isfinite(out.volume[i])) return false;
  }
  return true;
}

// every point held: alpha at least each vertex's smallest cell
double coveringRadius(const Delaunay& dt, const std::vector<double>& radius) {
  double cover = 0;
  for (auto v = dt.finite_vertices_begin(); v != dt.finite_vertices_end(); ++v) {
    std::vector<Delaunay::Cell_handle> around;
    dt.finite_incident_cells(v, std::back_inserter(around));
    double least = HUGE_VAL;
    for (const auto& c : around) least = std::min(least, radius[c->info()]);
    cover = std::max(cover, least);
  }
  return cover;
}

// one solid piece: cells joined through shared faces in order of size, as in Kruskal's
// algorithm, until every point is held and the pieces are one
void joinCells(const Delaunay& dt, const Cells& c, double cover, AlphaShapeVolume& out) {
  const std::vector<double>& radius = c.radius;
  std::vector<std::size_t> order(radius.size()), parent(radius.size());
  std::iota(order.begin(), order.end(), std::size_t(0));
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return radius[a] < radius[b]; });
  std::vector<bool> in(radius.size(), false);
  std::size_t pieces = 0, k = 0;
  double sum = 0;
  while (k < order.size()) {
    // cells of one size join together
    const double r = radius[order[k]];
    for (; k < order.size() && radius[order[k]] == r; ++k) {
      const std::size_t i = order[k];
      in[i] = true;
      parent[i] = i;
      ++pieces;
      sum += c.volume[i];
      for (int f = 0; f < 4; ++f) {
        const auto n = c.handles[i]->neighbor(f);
        if (dt.is_infinite(n) || !in[n->info()]) continue;
        const std::size_t a = root(parent, i), b = root(parent, n->info());
        if (a != b) {
          parent[a] = b;
          --pieces;
        }
      }
    }
    if (r >= cover && pieces == 1) {
      out.alpha = std::sqrt(r);
      break;
    }
  }
  out.mm3 = sum;
  out.estimated = sum > 0;
}
}  // namespace

AlphaShapeVolume alphaShapeVolume(const std::vector<Fibre>& fibres) {
  AlphaShapeVolume out;
  std::vector<Kernel::Point_3> points = thinned(fibres);
  out.points = points.size();
  if (points.size() < 4) return out;
  // exact predicates on coordinates far beyond any muscle (a damaged file) take the
  // triangulation into arbitrary precision for minutes: no estimate there
  for (const Kernel::Point_3& p : points)
    for (int i = 0; i < 3; ++i)
      if (!(std::fabs(p[i]) <= kAlphaShapeReach)) return out;
  const Delaunay dt(points.begin(), points.end());
  if (dt.dimension() < 3) return out;
  Cells cells;
  if (!numberCells(dt, cells)) return out;
  joinCells(dt, cells, coveringRadius(dt, cells.radius), out);
  return out;
}
