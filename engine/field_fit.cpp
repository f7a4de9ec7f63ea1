#include "engine/field_fit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <map>

namespace galvofit {

namespace {

constexpr double kOutlierFloor = 0.05;  // mm: a point is an outlier beyond max(this, 6 sigma)
constexpr double kOutlierSigmas = 6.0;

// Robust per-axis sigma from residual lengths: the median of a 2-D normal's length is 1.1774 sigma.
double RobustSigma(const std::vector<double>& len, const std::vector<char>* skip) {
  std::vector<double> v;
  for (size_t i = 0; i < len.size(); ++i)
    if (!skip || !(*skip)[i]) v.push_back(len[i]);
  if (v.empty()) return 0.0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2] / 1.1774;
}

// Where the nominal points sit on a complete uniform n x n grid: index[r * n + c] = point.
struct GridLayout {
  int n = 0;
  double x0 = 0, y0 = 0, step = 0;
  std::vector<int> index;
};

bool DetectGrid(const std::vector<Vec2>& t, GridLayout* g) {
  const int count = static_cast<int>(t.size());
  const int n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(count))));
  if (n < 3 || n * n != count) return false;
  double xmin = t[0].x, xmax = t[0].x, ymin = t[0].y, ymax = t[0].y;
  for (const Vec2& p : t) {
    xmin = std::min(xmin, p.x);
    xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y);
    ymax = std::max(ymax, p.y);
  }
  const double sx = (xmax - xmin) / (n - 1), sy = (ymax - ymin) / (n - 1);
  if (!(sx > 1e-6) || std::abs(sx - sy) > 1e-3 * sx) return false;
  g->n = n;
  g->x0 = xmin;
  g->y0 = ymin;
  g->step = 0.5 * (sx + sy);
  g->index.assign(count, -1);
  for (int i = 0; i < count; ++i) {
    const double fc = (t[i].x - xmin) / g->step, fr = (t[i].y - ymin) / g->step;
    const long c = std::lround(fc), r = std::lround(fr);
    if (std::abs(fc - c) > 0.01 || std::abs(fr - r) > 0.01 || c < 0 || r < 0 || c >= n || r >= n)
      return false;
    int& slot = g->index[r * n + c];
    if (slot >= 0) return false;
    slot = i;
  }
  return true;
}

void PolyBasis(int degree, bool tensor, std::vector<int>* ei, std::vector<int>* ej) {
  for (int d = 0; d <= (tensor ? 2 * degree : degree); ++d)
    for (int i = d; i >= 0; --i) {
      const int j = d - i;
      if (tensor && (i > degree || j > degree)) continue;
      ei->push_back(i);
      ej->push_back(j);
    }
}

// Weighted least squares of the polynomial part. Rows: the points (both axes) and the axis lines
// (one axis each). Returns false when the sites do not determine the polynomial.
bool SolvePoly(FieldModel* m, const FitData& d, const std::vector<Vec2>& value,
               const std::vector<double>& w) {
  const int terms = static_cast<int>(m->ei.size());
  Eigen::MatrixXd nx = Eigen::MatrixXd::Zero(terms, terms), ny = nx;
  Eigen::VectorXd bx = Eigen::VectorXd::Zero(terms), by = bx;
  std::vector<double> row(terms);
  auto fill = [&](Vec2 t) {
    const double u = (t.x - m->cx) / m->scale, v = (t.y - m->cy) / m->scale;
    double pu[8] = {1}, pv[8] = {1};
    for (int k = 1; k < 8; ++k) {
      pu[k] = pu[k - 1] * u;
      pv[k] = pv[k - 1] * v;
    }
    for (int k = 0; k < terms; ++k) row[k] = pu[m->ei[k]] * pv[m->ej[k]];
  };
  auto add = [&](Eigen::MatrixXd& n, Eigen::VectorXd& b, double wt, double val) {
    for (int a = 0; a < terms; ++a) {
      b[a] += wt * row[a] * val;
      for (int c = 0; c < terms; ++c) n(a, c) += wt * row[a] * row[c];
    }
  };
  for (size_t i = 0; i < d.nominal.size(); ++i) {
    if (w[i] <= 0) continue;
    fill(d.nominal[i]);
    add(nx, bx, w[i], value[i].x);
    add(ny, by, w[i], value[i].y);
  }
  for (const AxisLine& l : d.lines) {
    if (l.axis == 0) {
      fill({l.nominal, 0.0});
      add(nx, bx, 1.0, l.measured - l.nominal);
    } else {
      fill({0.0, l.nominal});
      add(ny, by, 1.0, l.measured - l.nominal);
    }
  }
  for (Eigen::MatrixXd* n : {&nx, &ny}) {
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> es(*n, Eigen::EigenvaluesOnly);
    const Eigen::VectorXd ev = es.eigenvalues();
    if (!(ev.minCoeff() > 1e-10 * ev.maxCoeff())) return false;
  }
  const Eigen::VectorXd cx = nx.ldlt().solve(bx), cy = ny.ldlt().solve(by);
  m->px.assign(cx.data(), cx.data() + terms);
  m->py.assign(cy.data(), cy.data() + terms);
  for (int k = 0; k < terms; ++k)
    if (!std::isfinite(m->px[k]) || !std::isfinite(m->py[k])) return false;
  return true;
}

// Residual lengths of value against the polynomial at the points.
std::vector<double> PolyResiduals(const FieldModel& m, const FitData& d,
                                  const std::vector<Vec2>& value) {
  FieldModel p = m;
  p.n = 0;
  std::vector<double> len(d.nominal.size());
  for (size_t i = 0; i < len.size(); ++i) {
    const Vec2 e = p.Displacement(d.nominal[i]);
    len[i] = std::hypot(value[i].x - e.x, value[i].y - e.y);
  }
  return len;
}

// Huber-weighted polynomial: the influence of a point is bounded, so a typo moves it little.
bool RobustPoly(FieldModel* m, const FitData& d, const std::vector<Vec2>& value,
                const std::vector<char>& exclude) {
  std::vector<double> w(d.nominal.size());
  for (size_t i = 0; i < w.size(); ++i) w[i] = exclude[i] ? 0.0 : 1.0;
  if (!SolvePoly(m, d, value, w)) return false;
  for (int it = 0; it < 8; ++it) {
    const std::vector<double> len = PolyResiduals(*m, d, value);
    const double c = std::max(3.0 * RobustSigma(len, &exclude), 0.02);
    for (size_t i = 0; i < w.size(); ++i)
      w[i] = exclude[i] ? 0.0 : (len[i] <= c ? 1.0 : c / len[i]);
    if (!SolvePoly(m, d, value, w)) return false;
  }
  return true;
}

// Smoothing of values on an n x n grid: minimises |Z - R|^2 + lambda (|D2 Z|^2 + |Z D2'|^2), D2
// the second differences, through the eigenvectors of D2'D2, in which the problem is diagonal.
class GridSmoother {
 public:
  explicit GridSmoother(int n) : n_(n) {
    Eigen::MatrixXd d = Eigen::MatrixXd::Zero(n - 2, n);
    for (int i = 0; i < n - 2; ++i) {
      d(i, i) = 1;
      d(i, i + 1) = -2;
      d(i, i + 2) = 1;
    }
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> es(d.transpose() * d);
    u_ = es.eigenvectors();
    s_ = es.eigenvalues().cwiseMax(0.0);
  }

  // Transforms both components of the residual grid (row-major, rows along y).
  void Load(const std::vector<double>& rx, const std::vector<double>& ry) {
    tx_ = u_.transpose() * Eigen::Map<const Eigen::MatrixXd>(rx.data(), n_, n_) * u_;
    ty_ = u_.transpose() * Eigen::Map<const Eigen::MatrixXd>(ry.data(), n_, n_) * u_;
  }

  // GCV score for lambda; extra_dof counts the polynomial terms outside the penalty's null space.
  double Gcv(double lambda, double extra_dof) const {
    double rss = 0, tr = 0;
    for (int a = 0; a < n_; ++a)
      for (int b = 0; b < n_; ++b) {
        const double h = 1.0 / (1.0 + lambda * (s_[a] + s_[b]));
        const double k = 1.0 - h;
        rss += k * k * (tx_(a, b) * tx_(a, b) + ty_(a, b) * ty_(a, b));
        tr += h;
      }
    const double nn = static_cast<double>(n_) * n_;
    const double denom = nn - tr - extra_dof;
    if (denom <= 0.5) return HUGE_VAL;
    return nn * rss / (denom * denom);
  }

  double ChooseLambda(double extra_dof) const {
    double best = 1.0, best_score = HUGE_VAL;
    for (double e = -6.0; e <= 8.0; e += 0.25) {
      const double s = Gcv(std::pow(10.0, e), extra_dof);
      if (s < best_score) {
        best_score = s;
        best = e;
      }
    }
    double lo = best - 0.25, hi = best + 0.25;  // golden-section refinement in log10
    const double g = 0.5 * (std::sqrt(5.0) - 1.0);
    double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
    double fa = Gcv(std::pow(10.0, a), extra_dof), fb = Gcv(std::pow(10.0, b), extra_dof);
    for (int it = 0; it < 30; ++it) {
      if (fa < fb) {
        hi = b;
        b = a;
        fb = fa;
        a = hi - g * (hi - lo);
        fa = Gcv(std::pow(10.0, a), extra_dof);
      } else {
        lo = a;
        a = b;
        fa = fb;
        b = lo + g * (hi - lo);
        fb = Gcv(std::pow(10.0, b), extra_dof);
      }
    }
    const double e = 0.5 * (lo + hi);
    return Gcv(std::pow(10.0, e), extra_dof) <= best_score ? std::pow(10.0, e)
                                                           : std::pow(10.0, best);
  }

  void Smooth(double lambda, std::vector<double>* zx, std::vector<double>* zy) const {
    Eigen::MatrixXd hx(n_, n_), hy(n_, n_);
    for (int a = 0; a < n_; ++a)
      for (int b = 0; b < n_; ++b) {
        const double h = 1.0 / (1.0 + lambda * (s_[a] + s_[b]));
        hx(a, b) = tx_(a, b) * h;
        hy(a, b) = ty_(a, b) * h;
      }
    const Eigen::MatrixXd ox = u_ * hx * u_.transpose(), oy = u_ * hy * u_.transpose();
    zx->assign(ox.data(), ox.data() + n_ * n_);
    zy->assign(oy.data(), oy.data() + n_ * n_);
  }

 private:
  int n_;
  Eigen::MatrixXd u_;
  Eigen::VectorXd s_;
  Eigen::MatrixXd tx_, ty_;
};

int DegreeForGrid(int n) {
  if (n <= 3) return 2;
  if (n <= 5) return 3;
  if (n <= 9) return 4;
  return 5;
}

int DegreeForCount(size_t count) {
  if (count < 15) return 2;
  if (count < 40) return 3;
  if (count < 120) return 4;
  return 5;
}

}  // namespace

FitResult FitField(const FitData& d, double lambda) {
  FitResult res;
  const size_t count = d.nominal.size();
  if (count < 9 || d.measured.size() != count) {
    res.error = "fewer than 9 points";
    return res;
  }
  for (size_t i = 0; i < count; ++i) {
    const double v[4] = {d.nominal[i].x, d.nominal[i].y, d.measured[i].x, d.measured[i].y};
    for (double x : v)
      if (!std::isfinite(x)) {
        res.error = "point " + std::to_string(i) + " is not a finite number";
        return res;
      }
  }
  FieldModel& m = res.model;
  double xmin = d.nominal[0].x, xmax = xmin, ymin = d.nominal[0].y, ymax = ymin;
  for (const Vec2& p : d.nominal) {
    xmin = std::min(xmin, p.x);
    xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y);
    ymax = std::max(ymax, p.y);
  }
  m.xmin = xmin;
  m.xmax = xmax;
  m.ymin = ymin;
  m.ymax = ymax;
  m.cx = 0.5 * (xmin + xmax);
  m.cy = 0.5 * (ymin + ymax);
  m.scale = 0.5 * std::max(xmax - xmin, ymax - ymin);
  if (!(m.scale > 1e-3)) {
    res.error = "the nominal points do not span an area";
    return res;
  }
  m.fade = 0.25 * m.scale;

  GridLayout grid;
  const bool on_grid = DetectGrid(d.nominal, &grid);
  res.degree = on_grid ? DegreeForGrid(grid.n) : DegreeForCount(count);
  PolyBasis(res.degree, on_grid && grid.n == 3, &m.ei, &m.ej);

  std::vector<Vec2> e(count);
  for (size_t i = 0; i < count; ++i)
    e[i] = {d.measured[i].x - d.nominal[i].x, d.measured[i].y - d.nominal[i].y};

  std::vector<char> flag(count, 0);
  if (!RobustPoly(&m, d, e, flag)) {
    res.error = "the points do not determine the field (collinear or repeated)";
    return res;
  }
  {
    const std::vector<double> len = PolyResiduals(m, d, e);
    const double thr = std::max(4 * kOutlierFloor, kOutlierSigmas * RobustSigma(len, nullptr));
    for (size_t i = 0; i < count; ++i) flag[i] = len[i] > thr;
  }

  if (on_grid && grid.n >= 5) {
    const int n = grid.n;
    GridSmoother smoother(n);
    const double extra_dof = std::max(0.0, static_cast<double>(m.ei.size()) - 4.0);
    std::vector<double> rx(n * n), ry(n * n), zx(n * n, 0.0), zy(n * n, 0.0);
    std::vector<Vec2> resid(count);
    FieldModel poly = m;
    for (size_t i = 0; i < count; ++i) {
      const Vec2 p = poly.Displacement(d.nominal[i]);
      resid[i] = {e[i].x - p.x, e[i].y - p.y};
    }
    double lam = lambda;
    for (int it = 0; it < 6; ++it) {
      for (int k = 0; k < n * n; ++k) {
        const int i = grid.index[k];
        rx[k] = flag[i] ? zx[k] : resid[i].x;
        ry[k] = flag[i] ? zy[k] : resid[i].y;
      }
      smoother.Load(rx, ry);
      if (lambda < 0) lam = smoother.ChooseLambda(extra_dof);
      smoother.Smooth(lam, &zx, &zy);
      std::vector<double> len(count);
      for (int k = 0; k < n * n; ++k) {
        const int i = grid.index[k];
        len[i] = std::hypot(resid[i].x - zx[k], resid[i].y - zy[k]);
      }
      const double thr = std::max(kOutlierFloor, kOutlierSigmas * RobustSigma(len, nullptr));
      std::vector<char> next(count);
      for (size_t i = 0; i < count; ++i) next[i] = len[i] > thr;
      if (next == flag && it > 0) break;
      flag = next;
    }
    res.lambda = lam;
    res.grid = n;
    m.n = n;
    m.x0 = grid.x0;
    m.y0 = grid.y0;
    m.step = grid.step;
    m.sx = SplineControls(zx, n);
    m.sy = SplineControls(zy, n);
  } else {
    // Polynomial only: drop the outliers and fit the rest plainly.
    std::vector<double> len = PolyResiduals(m, d, e);
    const double thr = std::max(kOutlierFloor, kOutlierSigmas * RobustSigma(len, nullptr));
    for (size_t i = 0; i < count; ++i) flag[i] = len[i] > thr;
    if (count - std::count(flag.begin(), flag.end(), 1) >= m.ei.size() + 2) {
      std::vector<double> w(count);
      for (size_t i = 0; i < count; ++i) w[i] = flag[i] ? 0.0 : 1.0;
      if (!SolvePoly(&m, d, e, w)) {
        res.error = "the points do not determine the field (collinear or repeated)";
        return res;
      }
    }
  }

  res.outlier = flag;
  res.expected.resize(count);
  double sum2 = 0;
  int used = 0;
  for (size_t i = 0; i < count; ++i) {
    res.expected[i] = m.Forward(d.nominal[i]);
    if (flag[i]) {
      ++res.outliers;
      continue;
    }
    const double r =
        std::hypot(d.measured[i].x - res.expected[i].x, d.measured[i].y - res.expected[i].y);
    sum2 += r * r;
    res.max = std::max(res.max, r);
    ++used;
  }
  res.rms = used ? std::sqrt(sum2 / used) : 0.0;
  if (res.outliers * 4 > static_cast<int>(count)) {
    res.error = "too many points disagree with their neighbours (" +
                std::to_string(res.outliers) + " of " + std::to_string(count) + ")";
    return res;
  }
  res.ok = true;
  return res;
}

}  // namespace galvofit
