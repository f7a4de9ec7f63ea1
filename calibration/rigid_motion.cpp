/*
 * Fits a rotation and offset to paired points in closed form, and maps single points back through
 * such a motion. FitRigidMotion centres both sets, which takes the offset out of the problem, gets
 * the angle from summed dot and cross products, and then chooses the offset that carries one
 * centroid onto the other. Undo subtracts the offset before turning back, the reverse of that
 * order.
 */
#include "calibration/rigid_motion.h"

#include <algorithm>
#include <cmath>

namespace orv {

PlanePoint RigidMotion::Undo(PlanePoint p) const {
  const double x = p.x - dx_mm, y = p.y - dy_mm;
  const double c = std::cos(turn_rad), s = std::sin(turn_rad);
  return {c * x + s * y, -s * x + c * y};
}

RigidMotion FitRigidMotion(const std::vector<PlanePoint>& from, const std::vector<PlanePoint>& to) {
  // Points beyond the shorter list have no partner and are ignored.
  const size_t n = std::min(from.size(), to.size());
  if (n < 2) return {};
  double fx = 0, fy = 0, tx = 0, ty = 0;
  for (size_t i = 0; i < n; ++i) {
    fx += from[i].x;
    fy += from[i].y;
    tx += to[i].x;
    ty += to[i].y;
  }
  fx /= n, fy /= n, tx /= n, ty /= n;
  // The rotation that best carries the centred points of from onto the centred points of to.
  double dot = 0, cross = 0;
  for (size_t i = 0; i < n; ++i) {
    const double ax = from[i].x - fx, ay = from[i].y - fy;
    const double bx = to[i].x - tx, by = to[i].y - ty;
    dot += ax * bx + ay * by;
    cross += ax * by - ay * bx;
  }
  RigidMotion m;
  // Centred points (1,0) and (-1,0) seen at (0,1) and (0,-1) give dot 0 and cross 2, a quarter
  // turn. If all points coincide, both sums are 0 and the angle is 0.
  m.turn_rad = std::atan2(cross, dot);
  m.dx_mm = tx - (std::cos(m.turn_rad) * fx - std::sin(m.turn_rad) * fy);
  m.dy_mm = ty - (std::sin(m.turn_rad) * fx + std::cos(m.turn_rad) * fy);
  return m;
}

}  // namespace orv
