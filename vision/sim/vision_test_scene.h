// Test scenes for the vision tests: the CCD form's camera figure (dialogs/common/figures.h: per
// mark the cross with two parallel lines on each side, the three rings 0.1 mm off the cross; the
// orientation glyph) as burnt lines, landed through a simulated head and sampled as the marking
// manager burns them (sim/beam_path.h).
#pragma once

#include <functional>
#include <vector>

#include "sim/camera.h"
#include "sim/scan_head.h"

namespace orv::vision::testing {

// Nominal points of an n x n grid over +-half mm, rows from the top, each row from the left.
std::vector<orv::sim::Point2> Grid(int n, double half);

// The figure's polylines in commanded mm: per point the camera mark (seven polylines: three
// lines each way and the rings), then the five-stroke glyph (q = area / 4, arm 2 M).
std::vector<std::vector<orv::sim::Point2>> CrossFigure(const std::vector<orv::sim::Point2>& points,
                                                       double area, double mark);

// Lands each polyline through head, sampled as the marking manager samples an uncorrected run.
std::vector<orv::sim::InkLine> Land(const std::vector<std::vector<orv::sim::Point2>>& lines,
                                    const orv::sim::ScanHead& head);
// The same with any landing rule (commanded mm to landed mm).
std::vector<orv::sim::InkLine> Land(const std::vector<std::vector<orv::sim::Point2>>& lines,
                                    const std::function<orv::sim::Point2(orv::sim::Point2)>& land);

}  // namespace orv::vision::testing
