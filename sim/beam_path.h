// The beam's path along a polyline as a galvo head moves it: straight in galvo units (so that a
// line lands curved, as on a real head), burnt in steps of kSampleStepMm. The one sampling of a
// path into laser points: the simulated marking manager burns its runs by it, and the tool's
// simulated bench and the vision tests' scenes burn their figures by it, so that a figure lands
// alike everywhere. Plain functions; any thread.
#pragma once

#include <functional>
#include <vector>

#include "sim/scan_head.h"

namespace orv::sim {

// Commanded length between two burnt points, mm.
inline constexpr double kSampleStepMm = 0.25;

// The beam's points along a polyline whose vertices are in galvo units: the first vertex, then
// each segment, straight in galvo units, in equal steps of at most kSampleStepMm of commanded
// length (at least one a segment), each point as commanded mm (to_mm, the head's FromGalvo).
// A polyline in mm passes as its own galvo units with to_mm the identity: straight in mm.
std::vector<Point2> BeamPoints(const std::vector<Point2>& galvo,
                               const std::function<Point2(Point2)>& to_mm);

}  // namespace orv::sim
