#include "figures/hull_volume.h"

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

#include <cstdio>
#include <string>

HullVolume convexHullVolume(const std::vector<Point3>& points) {
  HullVolume out;
  if (points.size() < 4) return out;
  std::vector<coordT> coords;
  coords.reserve(points.size() * 3);
  for (const Point3& p : points) {
    coords.push_back(p.x);
    coords.push_back(p.y);
    coords.push_back(p.z);
  }
  // qhull reports flat or too few points on its error stream: that is an answer here
  FILE* quiet = std::fopen("/dev/null", "w");
  // Q0 first: without merging facets qhull is ten times faster on fibre points, which lie
  // on the muscle's surface in their tens of thousands; should it meet a precision problem
  // it says so, and the merged hull (Qt) is the answer
  for (const char* choice : {"qhull Q0 FA", "qhull Qt FA"}) {
    std::string options = choice;  // qhull takes a writable string
    qhT context;
    qhT* qh = &context;
    qh_zero(qh, quiet);
    const int failed = qh_new_qhull(qh, 3, int(points.size()), coords.data(), False, options.data(),
                                    nullptr, quiet);
    if (!failed) {
      qh_getarea(qh, qh->facet_list);
      out.mm3 = qh->totvol;
      out.estimated = out.mm3 > 0;
    }
    qh_freeqhull(qh, !qh_ALL);
    int longLeft = 0, bytesLeft = 0;
    qh_memfreeshort(qh, &longLeft, &bytesLeft);
    if (!failed) break;
  }
  if (quiet) std::fclose(quiet);
  return out;
}
