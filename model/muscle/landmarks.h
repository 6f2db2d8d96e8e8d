#pragma once
// named points touched with the stylus on the specimen: the origin and the insertion of the
// muscle's line of action, and any others the operator wants kept with the muscle. kept in
// model axes (mm, y up), as the stylus read them: no layer's frame applies to them.
#include <string>
#include <vector>

#include "model/muscle/point3.h"

struct Landmark {
  std::string name;
  Point3 point;
  bool operator==(const Landmark& o) const { return name == o.name && point == o.point; }
};
using Landmarks = std::vector<Landmark>;

constexpr const char* kOriginLandmark = "origin";
constexpr const char* kInsertionLandmark = "insertion";

// the landmark of that name, or null
const Landmark* findLandmark(const Landmarks& landmarks, const std::string& name);

// the one the next touch records: the origin, then the insertion, then "landmark 1", ...
std::string nextLandmarkName(const Landmarks& landmarks);
