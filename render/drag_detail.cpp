#include "render/drag_detail.h"

namespace {
bool keptWhole(const FibreRun& run) {
  return run.role == FibreRole::currentFibre || run.role == FibreRole::currentLayer;
}

// the points of a fibre of n points thinned to every step-th, its last one always
std::size_t thinnedCount(std::size_t n, std::size_t step) {
  if (n <= 2) return n;
  const std::size_t every = (n - 1) / step + 1;  // indices 0, step, 2 step, ...
  return (n - 1) % step == 0 ? every : every + 1;
}
}  // namespace

DragDetail dragDetail(const std::vector<FibreRun>& visible, std::size_t budget) {
  DragDetail out;
  std::size_t whole = 0, rest = 0;
  for (const FibreRun& run : visible) (keptWhole(run) ? whole : rest) += run.count;
  if (whole + rest <= budget) {
    out.runs = visible;
    return out;
  }
  // what the whole layer leaves of the budget goes to the others evenly; when it leaves
  // nothing, they keep only their ends
  const std::size_t room = budget > whole ? budget - whole : 0;
  out.step = room == 0 ? rest : (rest + room - 1) / room;
  if (out.step < 2) out.step = 2;

  std::size_t total = 0;
  for (const FibreRun& run : visible)
    if (!keptWhole(run)) total += thinnedCount(run.count, out.step);
  out.kept.reserve(total);  // the runs point into it: it never moves once filled
  out.runs.reserve(visible.size());
  for (const FibreRun& run : visible) {
    if (keptWhole(run) || run.count <= 2) {
      out.runs.push_back(run);
      continue;
    }
    const std::size_t first = out.kept.size();
    for (std::size_t k = 0; k < run.count; k += out.step) out.kept.push_back(run.points[k]);
    if ((run.count - 1) % out.step != 0) out.kept.push_back(run.points[run.count - 1]);
    FibreRun thin = run;
    thin.points = out.kept.data() + first;
    thin.count = out.kept.size() - first;
    out.runs.push_back(thin);
  }
  return out;
}
