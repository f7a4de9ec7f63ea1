/*
 * Turns a polyline into laser points by interpolating in the input's units and converting each
 * sample, with the step count taken from the converted chord.
 */
#include "sim/beam_path.h"

#include <algorithm>
#include <cmath>

namespace orv::sim {

std::vector<Point2> BeamPoints(const std::vector<Point2>& galvo,
                               const std::function<Point2(Point2)>& to_mm) {
  std::vector<Point2> points;
  if (galvo.empty()) return points;
  Point2 from = to_mm(galvo[0]);
  points.push_back(from);
  for (size_t i = 1; i < galvo.size(); ++i) {
    const Point2 a = galvo[i - 1], b = galvo[i];
    const Point2 to = to_mm(b);
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    // A 1.1 mm chord gives ceil(4.4) = 5 steps; a zero-length one gives one, repeating the vertex.
    const int steps = std::max(1, static_cast<int>(std::ceil(length / kSampleStepMm)));
    for (int k = 1; k <= steps; ++k) {
      const double t = static_cast<double>(k) / steps;
      points.push_back(to_mm({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}));
    }
    from = to;
  }
  return points;
}

}  // namespace orv::sim
