#include "model/alpha_shape_volume.h"

#include <CGAL/Delaunay_triangulation_3.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_cell_base_with_info_3.h>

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

// a flat cell (points on a grid lie on one sphere in fours) has no circumsphere: its
// widest face's circle stands for it, so it joins as its neighbours do
double squaredRadius(const Delaunay::Cell_handle& c) {
  const auto& p = [&](int i) -> const Kernel::Point_3& { return c->vertex(i)->point(); };
  if (!CGAL::coplanar(p(0), p(1), p(2), p(3)))
    return CGAL::to_double(CGAL::squared_radius(p(0), p(1), p(2), p(3)));
  double widest = 0;
  for (int i = 0; i < 4; ++i) {
    const auto& a = p((i + 1) % 4);
    const auto& b = p((i + 2) % 4);
    const auto& d = p((i + 3) % 4);
    if (!CGAL::collinear(a, b, d))
      widest = std::max(widest, CGAL::to_double(CGAL::squared_radius(a, b, d)));
  }
  return widest;
}

std::size_t root(std::vector<std::size_t>& parent, std::size_t i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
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

  // every finite cell's squared circumradius and volume, numbered
  std::vector<Delaunay::Cell_handle> cells;
  cells.reserve(dt.number_of_finite_cells());
  for (auto c = dt.finite_cells_begin(); c != dt.finite_cells_end(); ++c) {
    c->info() = cells.size();
    cells.push_back(c);
  }
  std::vector<double> radius(cells.size()), volume(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    radius[i] = squaredRadius(cells[i]);
    volume[i] = std::fabs(dt.tetrahedron(cells[i]).volume());
  }

  // every point held: alpha at least each vertex's smallest cell
  double cover = 0;
  for (auto v = dt.finite_vertices_begin(); v != dt.finite_vertices_end(); ++v) {
    std::vector<Delaunay::Cell_handle> around;
    dt.finite_incident_cells(v, std::back_inserter(around));
    double least = HUGE_VAL;
    for (const auto& c : around) least = std::min(least, radius[c->info()]);
    cover = std::max(cover, least);
  }

  // one solid piece: cells joined through shared faces in order of size, as in Kruskal's
  // algorithm, until every point is held and the pieces are one
  std::vector<std::size_t> order(cells.size()), parent(cells.size());
  std::iota(order.begin(), order.end(), std::size_t(0));
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return radius[a] < radius[b]; });
  std::vector<bool> in(cells.size(), false);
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
      sum += volume[i];
      for (int f = 0; f < 4; ++f) {
        const auto n = cells[i]->neighbor(f);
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
  return out;
}
