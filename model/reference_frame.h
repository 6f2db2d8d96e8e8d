#pragma once
// a layer's frame from its three reference points: O (index 1) is the origin,
// A (index 0) gives the first axis, C (index 2) fixes the plane of the first and third.
#include "model/muscle/muscle.h"

// below this length (mm) an axis cannot be normalised and the frame is degenerate
constexpr double kFrameTolerance = 1e-6;

// true when A equals O or C lies on the line through O and A, within tolerance
bool isDegenerateFrame(const ReferencePoints& r, double tolerance = kFrameTolerance);

// p expressed in the frame of r: (q·u, q·w, q·d) with q = p − O.
// a degenerate frame acts as the identity so no coordinate ever becomes non-finite.
Point3 expressInFrame(const ReferencePoints& r, Point3 p);

// the inverse: frame coordinates back to model axes (identity for a degenerate frame)
Point3 frameToModel(const ReferencePoints& r, Point3 q);

// two layers touched on the same three landmarks: their triangles' sides agree within
// this (mm), a hand's repeatability on a landmark twice over
constexpr double kSameLandmarks = 3.0;

// how two layers' frames relate: one frame (the same points), the same landmarks touched
// again after the specimen moved, or other landmarks (taken to be on a specimen that
// stayed put: nothing else could relate them)
enum class FrameRelation { same, moved, other };
FrameRelation frameRelation(const ReferencePoints& a, const ReferencePoints& b);
