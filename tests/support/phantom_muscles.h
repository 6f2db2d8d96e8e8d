#pragma once
// muscles of known architecture, digitised with noise: straight fibres between two parallel
// planes (unipennate), two such heads mirrored (bipennate), and fibres leaving a cylinder.
// each fibre is sampled about every 5 mm, each coordinate with normal noise.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "model/muscle/muscle.h"

struct PhantomFibre {
  Point3 start, direction;  // direction: unit
  double length;
  double pa;  // the true pennation at both ends, degrees
};

struct PhantomHead {
  std::vector<PhantomFibre> fibres;
};

constexpr double kPhantomPi = 3.14159265358979323846;

inline Point3 phantomUnit(Point3 v) { return v * (1 / length(v)); }

// a fibre's points from its start to its end, about `step` mm apart, with noise
inline Fibre digitise(const PhantomFibre& f, std::mt19937& random, double noise, double step = 5) {
  std::normal_distribution<double> jitter(0, noise);
  const int segments = std::max(1, int(std::ceil(f.length / step)));
  Fibre points;
  for (int k = 0; k <= segments; ++k) {
    const Point3 p = f.start + f.direction * (f.length * k / segments);
    points.push_back({p.x + jitter(random), p.y + jitter(random), p.z + jitter(random)});
  }
  return points;
}

// fibres rising at theta degrees from the plane z = 0 to the plane z = depth, along +x
// (mirror: along -x), on a grid of rows x columns starting points 6 mm apart
inline PhantomHead unipennate(double theta, double depth, int rows, int columns,
                              bool mirror = false) {
  PhantomHead head;
  const double t = theta * kPhantomPi / 180;
  const double sign = mirror ? -1 : 1;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j)
      head.fibres.push_back({{sign * (10 + 6.0 * i), 6.0 * j, 0},
                             {sign * std::cos(t), 0, std::sin(t)},
                             depth / std::sin(t),
                             theta});
  return head;
}

// fibres of one length and direction leaving the cylinder of radius r about the y axis,
// from a patch of +-span degrees about +z; both ends lie on a cylinder (the far one moved)
inline PhantomHead cylinderAttachment(double r, double span, int rows, int columns,
                                      double fibreLength) {
  PhantomHead head;
  const Point3 d = phantomUnit({0.35, 0.5, 0.8});
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) {
      const double phi = (-span + 2 * span * i / (rows - 1)) * kPhantomPi / 180;
      const Point3 normal{std::sin(phi), 0, std::cos(phi)};
      const double pa = std::asin(std::fabs(dot(d, normal))) * 180 / kPhantomPi;
      head.fibres.push_back({normal * r + Point3{0, 6.0 * j, 0}, d, fibreLength, pa});
    }
  return head;
}

// the fibres of a layer, digitised from the phantom's
inline std::vector<Fibre> digitiseHead(const PhantomHead& head, std::mt19937& random,
                                       double noise) {
  std::vector<Fibre> fibres;
  for (const PhantomFibre& f : head.fibres) fibres.push_back(digitise(f, random, noise));
  return fibres;
}
