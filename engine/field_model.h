// A fitted galvo field: the displacement e(t) = landed - commanded of a scan head, as a smooth
// low-order polynomial over the measured area plus a cubic spline of what the polynomial leaves.
// Outside the measured area only the polynomial trend continues (bounded) and the spline part
// fades out. The correction is the inverse map: the command that makes a mark land at x.
//
// Immutable once built; every const member may be called from any thread.
#pragma once

#include <vector>

namespace galvofit {

struct Vec2 {
  double x = 0.0;
  double y = 0.0;
};

class FieldModel {
 public:
  // Landed position of a mark commanded at t (mm).
  Vec2 Forward(Vec2 t) const {
    const Vec2 e = Displacement(t);
    return {t.x + e.x, t.y + e.y};
  }
  // Landed minus commanded at t.
  Vec2 Displacement(Vec2 t) const;
  // The command that lands at x; sets *converged when the iteration met its tolerance.
  Vec2 Inverse(Vec2 x, Vec2 start, bool* converged) const;

  // Polynomial part: sum of c * u^i * v^j over the exponent pairs, u = (x - cx) / scale.
  double cx = 0.0, cy = 0.0, scale = 1.0;
  std::vector<int> ei, ej;
  std::vector<double> px, py;
  // Spline part: n x n nodes at (x0 + c * step, y0 + r * step), stored as (n + 2)^2 uniform cubic
  // B-spline control values per axis, row-major by r. n == 0: no spline part.
  int n = 0;
  double x0 = 0.0, y0 = 0.0, step = 1.0;
  std::vector<double> sx, sy;
  // The measured area and how far beyond it the spline part fades out.
  double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0, fade = 1.0;

 private:
  Vec2 Poly(Vec2 t, Vec2* ddx = nullptr, Vec2* ddy = nullptr) const;
  Vec2 Spline(Vec2 t) const;
};

// Natural-end cubic B-spline control values for node values z (n x n, row-major), as FieldModel
// stores them.
std::vector<double> SplineControls(const std::vector<double>& z, int n);

}  // namespace galvofit
