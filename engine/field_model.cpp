/*
 * Evaluates a fitted displacement field and inverts it numerically. SplineControls turns node
 * values into B-spline control values, which Spline later blends with the Basis weights.
 * Displacement adds that to Poly inside the measured rectangle and switches to a bounded
 * extrapolation outside it. Inverse calls Displacement repeatedly, so the correction follows the
 * same rules beyond the border.
 */
#include "engine/field_model.h"

#include <algorithm>
#include <cmath>

namespace galvofit {

namespace {

// Control values C[0..n+1] of the natural cubic spline through z[0..n-1] (unit spacing):
// C[j] + 4 C[j+1] + C[j+2] = 6 z[j], with zero second derivative at both ends.
void Controls1D(const double* z, int zstride, int n, double* c, int cstride) {
  auto C = [&](int j) -> double& { return c[j * cstride]; };
  // Zero end curvature means C[0] + C[2] = 2 C[1]; put into the node equation, this leaves 6 C[1]
  // = 6 z[0], so both end controls are known before the solve.
  C(1) = z[0];
  C(n) = z[(n - 1) * zstride];
  const int m = n - 2;  // unknowns C[2..n-1]
  if (m > 0) {
    std::vector<double> diag(m, 4.0), rhs(m);
    for (int k = 0; k < m; ++k) rhs[k] = 6.0 * z[(k + 1) * zstride];
    // The known end controls move to the right-hand side; with n = 3 the single unknown takes both
    // subtractions.
    rhs[0] -= C(1);
    rhs[m - 1] -= C(n);
    for (int k = 1; k < m; ++k) {  // Thomas algorithm, off-diagonals 1
      const double f = 1.0 / diag[k - 1];
      diag[k] -= f;
      rhs[k] -= f * rhs[k - 1];
    }
    C(m + 1) = rhs[m - 1] / diag[m - 1];
    for (int k = m - 2; k >= 0; --k) C(k + 2) = (rhs[k] - C(k + 3)) / diag[k];
  }
  C(0) = 2.0 * C(1) - C(2);
  C(n + 1) = 2.0 * C(n) - C(n - 1);
}

void Basis(double f, double b[4]) {
  const double f2 = f * f, f3 = f2 * f;
  b[0] = (1 - f) * (1 - f) * (1 - f) / 6.0;
  b[1] = (3 * f3 - 6 * f2 + 4) / 6.0;
  b[2] = (-3 * f3 + 3 * f2 + 3 * f + 1) / 6.0;
  b[3] = f3 / 6.0;
}

}  // namespace

std::vector<double> SplineControls(const std::vector<double>& z, int n) {
  const int m = n + 2;
  std::vector<double> rows(static_cast<size_t>(n) * m), c(static_cast<size_t>(m) * m);
  // Rows first, giving n x (n + 2), then columns of that result, giving (n + 2) x (n + 2); the
  // strides let one solver serve both directions.
  for (int r = 0; r < n; ++r) Controls1D(&z[r * n], 1, n, &rows[r * m], 1);
  for (int col = 0; col < m; ++col) Controls1D(&rows[col], m, n, &c[col], m);
  return c;
}

Vec2 FieldModel::Poly(Vec2 t, Vec2* ddx, Vec2* ddy) const {
  const double u = (t.x - cx) / scale, v = (t.y - cy) / scale;
  // Powers stop at 7, so every exponent in ei and ej must lie in 0..7.
  double pu[8] = {1}, pv[8] = {1};
  for (int k = 1; k < 8; ++k) {
    pu[k] = pu[k - 1] * u;
    pv[k] = pv[k - 1] * v;
  }
  Vec2 e;
  for (size_t k = 0; k < px.size(); ++k) {
    const double b = pu[ei[k]] * pv[ej[k]];
    e.x += px[k] * b;
    e.y += py[k] * b;
  }
  // A caller that passes ddx must pass ddy too, since both are written here.
  if (ddx) {  // derivatives along x and y, per mm
    *ddx = *ddy = Vec2{};
    for (size_t k = 0; k < px.size(); ++k) {
      const double bu = ei[k] ? ei[k] * pu[ei[k] - 1] * pv[ej[k]] / scale : 0.0;
      const double bv = ej[k] ? ej[k] * pu[ei[k]] * pv[ej[k] - 1] / scale : 0.0;
      ddx->x += px[k] * bu;
      ddx->y += py[k] * bu;
      ddy->x += px[k] * bv;
      ddy->y += py[k] * bv;
    }
  }
  return e;
}

Vec2 FieldModel::Spline(Vec2 t) const {
  if (n < 2) return {};
  const double fx = std::clamp((t.x - x0) / step, 0.0, n - 1.0);
  const double fy = std::clamp((t.y - y0) / step, 0.0, n - 1.0);
  // The cap at n - 2 keeps the 4 x 4 window inside the controls: with n = 5 and fx = 4, i = 3 and
  // the fraction is 1, so columns 3..6 of 0..6 are read.
  const int i = std::min(static_cast<int>(fx), n - 2), j = std::min(static_cast<int>(fy), n - 2);
  double bx[4], by[4];
  Basis(fx - i, bx);
  Basis(fy - j, by);
  const int m = n + 2;
  Vec2 e;
  for (int r = 0; r < 4; ++r) {
    const double* rx = &sx[(j + r) * m + i];
    const double* ry = &sy[(j + r) * m + i];
    double ax = 0, ay = 0;
    for (int c = 0; c < 4; ++c) {
      ax += bx[c] * rx[c];
      ay += bx[c] * ry[c];
    }
    e.x += by[r] * ax;
    e.y += by[r] * ay;
  }
  return e;
}

Vec2 FieldModel::Displacement(Vec2 t) const {
  const Vec2 b{std::clamp(t.x, xmin, xmax), std::clamp(t.y, ymin, ymax)};
  const Vec2 s = Spline(b);
  const double dx = t.x - b.x, dy = t.y - b.y;
  if (dx == 0.0 && dy == 0.0) {
    const Vec2 p = Poly(t);
    return {p.x + s.x, p.y + s.y};
  }
  // Beyond the area: the polynomial's value at the border, its linear trend there, and what the
  // polynomial adds on top of that trend, bounded by the size of the trend itself.
  const double d = std::hypot(dx, dy);
  Vec2 gx, gy;
  const Vec2 pb = Poly(b, &gx, &gy);
  const Vec2 trend{gx.x * dx + gy.x * dy, gx.y * dx + gy.y * dy};
  const Vec2 p = Poly(t);
  Vec2 excess{p.x - pb.x - trend.x, p.y - pb.y - trend.y};
  // The term in d leaves some allowance where the trend is zero. With d = 10 and a trend of 0.05
  // the limit is 0.051, and a longer excess is shortened to that, keeping its direction.
  const double limit = std::hypot(trend.x, trend.y) + 1e-4 * d;
  const double size = std::hypot(excess.x, excess.y);
  if (size > limit) {
    excess.x *= limit / size;
    excess.y *= limit / size;
  }
  // The weight is 1 at the border, so the spline part joins without a jump, and 0 from d = fade
  // outwards.
  const double w = std::max(0.0, 1.0 - d / fade);
  return {pb.x + trend.x + excess.x + w * s.x, pb.y + trend.y + excess.y + w * s.y};
}

Vec2 FieldModel::Inverse(Vec2 x, Vec2 start, bool* converged) const {
  // The displacement changes slowly (gradient well below 1), so t = x - e(t) contracts fast.
  Vec2 t = start;
  for (int k = 0; k < 60; ++k) {
    const Vec2 e = Displacement(t);
    const Vec2 next{x.x - e.x, x.y - e.y};
    const double step_size = std::abs(next.x - t.x) + std::abs(next.y - t.y);
    t = next;
    // A NaN step fails this test, so such input runs through all 60 rounds and reports no
    // convergence.
    if (step_size < 1e-9) {
      *converged = true;
      return t;
    }
  }
  *converged = false;
  return t;
}

}  // namespace galvofit
