#pragma once
// point files written out by hand for the companion's tests: the layout spelled out, so the
// tests do not lean on the writer they may be checking.
#include <cstdio>
#include <string>
#include <vector>

#include "model/muscle/muscle.h"

struct TestLayer {
  ReferencePoints frame{Point3{10, 0, 0}, Point3{0, 0, 0}, Point3{0, 0, 10}};
  std::vector<Fibre> fibres;
};
struct TestHead {
  std::string name;
  std::vector<TestLayer> layers;
};
struct TestMuscle {
  std::string name;
  std::vector<TestHead> heads;
};

inline std::string rawReal(double v) {
  char s[64];
  std::snprintf(s, sizeof s, "%f\n", v);
  return s;
}

inline std::string rawPoint(Point3 p) { return rawReal(p.x) + rawReal(p.y) + rawReal(p.z); }

inline std::string rawText(const TestMuscle& m) {
  std::string s = rawPoint({1, 2, 3}) + m.name + "\n" + std::to_string(m.heads.size()) + "\n";
  for (const TestHead& h : m.heads) {
    s += h.name + "\n" + std::to_string(h.layers.size()) + "\n";
    for (const TestLayer& l : h.layers) {
      s += std::to_string(l.fibres.size()) + "\n";
      for (const Point3& r : l.frame) s += rawPoint(r);
      for (const Fibre& f : l.fibres) {
        s += std::to_string(f.size()) + "\n";
        for (const Point3& p : f) s += rawPoint(p);
      }
    }
  }
  return s;
}
