#include "engine/field_fit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "engine/grid_penalty.h"

namespace galvofit {

namespace {

constexpr double kOutlierFloor = 0.05;  // mm: a point is an outlier beyond max(this, 6 sigma)
constexpr double kOutlierSigmas = 6.0;
// A lower polynomial degree is taken only when it lowers the smoothing's score by this share.
// Where the spline is flexible it spans the higher terms anyway, and the degrees score within
// 0.05 % of each other (the nominal head at 17 x 17 and denser), but beyond the area, where the
// spline fades out, the higher degree extrapolates the lens distortion better; on smooth fields
// a lower degree gains 0.1 to 1 %.
constexpr double kDegreeMargin = 0.001;
// On 65 x 65, where the smoothing chosen at the best degree so far is stiff, its equivalent
// kernel (about lambda^(1 / (2 q)) nodes) wider than this share of the grid, the spline no longer
// spans the higher terms and a lower degree that scores as well (within kDegreeMargin) with a
// smoothing still stiff is taken: broad bumps (lambda ~ 10^5, 4.5 nodes) lost up to 4 % with
// degree 5 there, while the lens ripple keeps the smoothing flexible (lambda ~ 700, 2.3 nodes) and
// with it the margin for the higher degree. On 17 x 17 and 33 x 33 the same rule took degree 3 on
// two-mirror heads whose bow degree 5 carries (up to 18 % worse on a draw): not applied there.
constexpr double kStiffWidth = 0.05;
// mm, robust sigma after the polynomial part, for an area up to 80 mm; larger ones in proportion.
constexpr double kMaxTypicalResidual = 0.1;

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

// The polynomial basis at the points (rows 0..count-1) and at the axis lines (after them).
struct Design {
  Eigen::MatrixXd a;       // rows: sites, columns: basis terms
  Eigen::VectorXd vx, vy;  // values; an axis line has a value on its own axis only
  Eigen::VectorXd hx, hy;  // 1 where the row constrains that axis
  size_t points = 0;
};

Design MakeDesign(const FieldModel& m, const FitData& d, const std::vector<Vec2>& value) {
  Design g;
  const size_t rows = d.nominal.size() + d.lines.size();
  const int terms = static_cast<int>(m.ei.size());
  g.points = d.nominal.size();
  g.a.resize(rows, terms);
  g.vx = g.vy = g.hx = g.hy = Eigen::VectorXd::Zero(rows);
  auto fill = [&](size_t r, Vec2 t) {
    const double u = (t.x - m.cx) / m.scale, v = (t.y - m.cy) / m.scale;
    double pu[8] = {1}, pv[8] = {1};
    for (int k = 1; k < 8; ++k) {
      pu[k] = pu[k - 1] * u;
      pv[k] = pv[k - 1] * v;
    }
    for (int k = 0; k < terms; ++k) g.a(r, k) = pu[m.ei[k]] * pv[m.ej[k]];
  };
  for (size_t i = 0; i < g.points; ++i) {
    fill(i, d.nominal[i]);
    g.vx[i] = value[i].x;
    g.vy[i] = value[i].y;
    g.hx[i] = g.hy[i] = 1.0;
  }
  for (size_t j = 0; j < d.lines.size(); ++j) {
    const AxisLine& l = d.lines[j];
    const size_t r = g.points + j;
    if (l.axis == 0) {
      fill(r, {l.nominal, 0.0});
      g.vx[r] = l.measured - l.nominal;
      g.hx[r] = 1.0;
    } else {
      fill(r, {0.0, l.nominal});
      g.vy[r] = l.measured - l.nominal;
      g.hy[r] = 1.0;
    }
  }
  return g;
}

// Weighted least squares of the polynomial part (weights of the points; axis lines weigh 1).
// Returns false when the sites do not determine the polynomial.
bool SolvePoly(FieldModel* m, const Design& g, const std::vector<double>& w) {
  Eigen::VectorXd wx = g.hx, wy = g.hy;
  for (size_t i = 0; i < g.points; ++i) {
    wx[i] *= w[i];
    wy[i] *= w[i];
  }
  Eigen::VectorXd coef[2];
  for (int axis = 0; axis < 2; ++axis) {
    const Eigen::VectorXd& wt = axis == 0 ? wx : wy;
    const Eigen::VectorXd& val = axis == 0 ? g.vx : g.vy;
    const Eigen::MatrixXd wa = g.a.array().colwise() * wt.array();
    const Eigen::MatrixXd n = g.a.transpose() * wa;
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> es(n, Eigen::EigenvaluesOnly);
    const Eigen::VectorXd ev = es.eigenvalues();
    if (!(ev.minCoeff() > 1e-10 * ev.maxCoeff())) return false;
    coef[axis] = n.ldlt().solve(wa.transpose() * val);
    if (!coef[axis].allFinite()) return false;
  }
  m->px.assign(coef[0].data(), coef[0].data() + coef[0].size());
  m->py.assign(coef[1].data(), coef[1].data() + coef[1].size());
  return true;
}

// Residual lengths of the values against the polynomial at the points.
std::vector<double> PolyResiduals(const FieldModel& m, const Design& g) {
  const Eigen::Map<const Eigen::VectorXd> cx(m.px.data(), m.px.size()),
      cy(m.py.data(), m.py.size());
  const Eigen::VectorXd rx = g.vx - g.a * cx, ry = g.vy - g.a * cy;
  std::vector<double> len(g.points);
  for (size_t i = 0; i < g.points; ++i) len[i] = std::hypot(rx[i], ry[i]);
  return len;
}

// Huber-weighted polynomial: the influence of a point is bounded, so a typo moves it little.
bool RobustPoly(FieldModel* m, const Design& g, const std::vector<char>& exclude) {
  std::vector<double> w(g.points);
  for (size_t i = 0; i < w.size(); ++i) w[i] = exclude[i] ? 0.0 : 1.0;
  if (!SolvePoly(m, g, w)) return false;
  for (int it = 0; it < 8; ++it) {
    const std::vector<double> len = PolyResiduals(*m, g);
    const double c = std::max(3.0 * RobustSigma(len, &exclude), 0.02);
    for (size_t i = 0; i < w.size(); ++i)
      w[i] = exclude[i] ? 0.0 : (len[i] <= c ? 1.0 : c / len[i]);
    if (!SolvePoly(m, g, w)) return false;
  }
  return true;
}

// Differences of this order are penalised: second on coarse grids; fourth on dense ones, whose
// sharper cut-off between the lens ripple and the measuring noise lets them average the noise
// without flattening the ripple.
int PenaltyOrder(int n) {
  return n <= 9 ? 2 : 4;
}

// Smoothing of values on an n x n grid: minimises |Z - R|^2 + lambda |penalty|^2. The open
// penalty is |D Z|^2 + |Z D'|^2, D the differences of PenaltyOrder(n), diagonal in the
// eigenvectors of D'D (a solve costs two n x n matrix products); the padded one is diagonal in
// its PaddedBasis.
class GridSmoother {
 public:
  GridSmoother(int n, int penalty) : n_(n) {
    if (penalty != kOpenPenalty) {
      padded_ = PaddedBasisFor(n, penalty / 100, penalty % 100);
      return;
    }
    const int q = PenaltyOrder(n);
    static const double binom[5][5] = {{1}, {-1, 1}, {1, -2, 1}, {-1, 3, -3, 1}, {1, -4, 6, -4, 1}};
    Eigen::MatrixXd d = Eigen::MatrixXd::Zero(n - q, n);
    for (int i = 0; i < n - q; ++i)
      for (int k = 0; k <= q; ++k) d(i, i + k) = binom[q][k];
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> es(d.transpose() * d);
    u_ = es.eigenvectors();
    s_ = es.eigenvalues().cwiseMax(0.0);
  }

  // Transforms both components of the residual grid (row-major, rows along y).
  void Load(const std::vector<double>& rx, const std::vector<double>& ry) {
    if (padded_) {
      cx_ = padded_->Forward(rx.data());
      cy_ = padded_->Forward(ry.data());
      return;
    }
    tx_ = u_.transpose() * Eigen::Map<const Eigen::MatrixXd>(rx.data(), n_, n_) * u_;
    ty_ = u_.transpose() * Eigen::Map<const Eigen::MatrixXd>(ry.data(), n_, n_) * u_;
  }

  // The polynomial part's space on the grid (columns: basis values at the nodes, row-major), so
  // that the degrees of freedom count the polynomial and the spline once each.
  void SetPoly(const Eigen::MatrixXd& basis) {
    const Eigen::MatrixXd q = basis.householderQr().householderQ() *
                              Eigen::MatrixXd::Identity(basis.rows(), basis.cols());
    poly_terms_ = static_cast<int>(basis.cols());
    if (padded_) {
      poly_share_ = Eigen::VectorXd::Zero(n_ * n_);
      for (int k = 0; k < poly_terms_; ++k)
        poly_share_ += padded_->Forward(q.col(k).data()).cwiseAbs2();
      return;
    }
    poly_weight_ = Eigen::MatrixXd::Zero(n_, n_);
    for (int k = 0; k < poly_terms_; ++k) {
      const Eigen::MatrixXd t =
          u_.transpose() * Eigen::Map<const Eigen::MatrixXd>(q.col(k).data(), n_, n_) * u_;
      poly_weight_ += t.cwiseProduct(t);
    }
  }

  // The score of lambda for the combined fit (polynomial, then spline on its residuals), whose
  // degrees of freedom are df = tr(S) + tr(P) - tr(SP). Without a noise figure, generalised
  // cross-validation: n^2 rss / (n^2 - df)^2. With the noise sigma per axis known, the unbiased
  // risk estimate: rss + 2 sigma^2 (2 df), both axes (up to a constant, the expected error of
  // the fitted values). Scores of different polynomial degrees on the same values compare.
  double Score(double lambda, double noise) const {
    double rss = 0, tr = 0, tr_sp = 0;
    if (padded_) {
      const Eigen::VectorXd& mu = padded_->mu();
      for (int i = 0; i < n_ * n_; ++i) {
        const double h = 1.0 / (1.0 + lambda * mu[i]);
        const double k = 1.0 - h;
        rss += k * k * (cx_[i] * cx_[i] + cy_[i] * cy_[i]);
        tr += h;
        tr_sp += h * poly_share_[i];
      }
    } else {
      for (int a = 0; a < n_; ++a)
        for (int b = 0; b < n_; ++b) {
          const double h = 1.0 / (1.0 + lambda * (s_[a] + s_[b]));
          const double k = 1.0 - h;
          rss += k * k * (tx_(a, b) * tx_(a, b) + ty_(a, b) * ty_(a, b));
          tr += h;
          tr_sp += h * poly_weight_(a, b);
        }
    }
    const double nn = static_cast<double>(n_) * n_;
    const double df = tr + poly_terms_ - tr_sp;
    if (noise > 0) return rss + 4.0 * noise * noise * df;
    const double denom = nn - df;
    if (denom <= 0.5) return HUGE_VAL;
    return nn * rss / (denom * denom);
  }

  struct Choice {
    double lambda = 1.0;
    double score = HUGE_VAL;
    bool bounded = false;  // the bound, not the score's minimum, decided
  };

  // The lambda of least score: a grid search over 10^-6 .. 10^8, then a golden-section
  // refinement in log10; at most max_lambda.
  Choice Choose(double noise, double max_lambda) const {
    double best = 1.0, best_score = HUGE_VAL;
    for (double e = -6.0; e <= 8.0; e += 0.25) {
      const double s = Score(std::pow(10.0, e), noise);
      if (s < best_score) {
        best_score = s;
        best = e;
      }
    }
    double lo = best - 0.25, hi = best + 0.25;
    const double g = 0.5 * (std::sqrt(5.0) - 1.0);
    double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
    double fa = Score(std::pow(10.0, a), noise), fb = Score(std::pow(10.0, b), noise);
    for (int it = 0; it < 30; ++it) {
      if (fa < fb) {
        hi = b;
        b = a;
        fb = fa;
        a = hi - g * (hi - lo);
        fa = Score(std::pow(10.0, a), noise);
      } else {
        lo = a;
        a = b;
        fa = fb;
        b = lo + g * (hi - lo);
        fb = Score(std::pow(10.0, b), noise);
      }
    }
    const double e = 0.5 * (lo + hi);
    const double refined = Score(std::pow(10.0, e), noise);
    Choice c;
    c.lambda = refined <= best_score ? std::pow(10.0, e) : std::pow(10.0, best);
    c.score = std::min(refined, best_score);
    if (c.lambda > max_lambda) {
      c.lambda = max_lambda;
      c.score = Score(max_lambda, noise);
      c.bounded = true;
    }
    return c;
  }

  void Smooth(double lambda, std::vector<double>* zx, std::vector<double>* zy) const {
    if (padded_) {
      const Eigen::ArrayXd h = 1.0 / (1.0 + lambda * padded_->mu().array());
      zx->resize(n_ * n_);
      zy->resize(n_ * n_);
      padded_->Backward((cx_.array() * h).matrix(), zx->data());
      padded_->Backward((cy_.array() * h).matrix(), zy->data());
      return;
    }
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
  Eigen::MatrixXd poly_weight_;
  int poly_terms_ = 0;
  // The padded penalty: its basis, the values' coefficients and the polynomial's share in it.
  std::shared_ptr<const PaddedBasis> padded_;
  Eigen::VectorXd cx_, cy_, poly_share_;
};

// Without a noise figure, the smoothing of a grid up to 9 x 9 never averages over more than
// about a twentieth of the measured area: there the lens ripple is barely sampled, GCV cannot
// tell it from noise, and keeping what was measured beats flattening it. The smoother's
// equivalent kernel is about lambda^(1 / (2 q)) nodes wide, q the penalty order. Denser grids
// sample the ripple well enough for GCV alone; with the noise known, the unbiased risk needs no
// bound.
double MaxLambda(int n, double noise) {
  if (n > 9 || noise > 0) return HUGE_VAL;
  return std::pow(0.05 * (n - 1), 2.0 * PenaltyOrder(n));
}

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

bool KnownPenalty(int code) {
  return code == kOpenPenalty || code == kPaddedPenalty;
}

int PenaltyForGrid(int n) {
  return n >= 17 && n < 65 ? kPaddedPenalty : kOpenPenalty;
}

std::string Figure(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3g", v);
  return b;
}

FitResult FitField(const FitData& d, const FitOptions& opt) {
  FitResult res;
  const size_t count = d.nominal.size();
  if (count < 9 || d.measured.size() != count) {
    res.why = {Refusal::kTooFewPoints, static_cast<double>(count),
               "only " + std::to_string(count) + " points; the fit needs at least 9"};
    return res;
  }
  for (size_t i = 0; i < count; ++i) {
    const double v[4] = {d.nominal[i].x, d.nominal[i].y, d.measured[i].x, d.measured[i].y};
    for (double x : v)
      if (!std::isfinite(x)) {
        res.why = {Refusal::kNonFinite, static_cast<double>(i + 1),
                   "point " + std::to_string(i + 1) + " is not a finite number"};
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
    res.why = {Refusal::kDegenerate, 0.0, "the nominal points do not span an area"};
    return res;
  }
  m.fade = 0.25 * m.scale;

  GridLayout grid;
  const bool on_grid = DetectGrid(d.nominal, &grid);
  // The checks and the first outlier flags use the highest degree the layout takes; on a grid
  // with a spline part the degree is then chosen with the smoothing.
  res.degree = on_grid ? DegreeForGrid(grid.n) : DegreeForCount(count);
  PolyBasis(res.degree, on_grid && grid.n == 3, &m.ei, &m.ej);

  std::vector<Vec2> e(count);
  for (size_t i = 0; i < count; ++i)
    e[i] = {d.measured[i].x - d.nominal[i].x, d.measured[i].y - d.nominal[i].y};

  const Design design = MakeDesign(m, d, e);
  std::vector<char> flag(count, 0);
  if (!RobustPoly(&m, design, flag)) {
    res.why = {Refusal::kDegenerate, 0.0,
               "the points do not determine the field (collinear or repeated)"};
    return res;
  }
  {
    const std::vector<double> len = PolyResiduals(m, design);
    // Lens ripple and measuring noise leave some um around a low-order field; a typical point a
    // tenth of a millimetre off means the data are no scan field (wrong rows, mixed-up values).
    const double typical = RobustSigma(len, nullptr);
    if (typical > kMaxTypicalResidual * std::max(1.0, m.scale / 40.0)) {
      res.why = {Refusal::kNotSmooth, typical,
                 "the points lie typically " + Figure(typical) +
                     " mm off a smooth field (at most 0.1 mm)"};
      return res;
    }
    const double thr = std::max(4 * kOutlierFloor, kOutlierSigmas * RobustSigma(len, nullptr));
    for (size_t i = 0; i < count; ++i) flag[i] = len[i] > thr;
  }

  if (on_grid && grid.n >= 5) {
    const int n = grid.n;
    const int penalty =
        opt.penalty >= 0 && KnownPenalty(opt.penalty) && n >= 17 ? opt.penalty : PenaltyForGrid(n);
    GridSmoother smoother(n, penalty);
    const double noise = opt.lambda > 0 ? 0.0 : std::max(opt.noise, 0.0);
    const double max_lambda = MaxLambda(n, noise);
    // The polynomial of a degree and its residuals at the points; loads the smoother with them
    // (flagged points replaced by zx, zy at their nodes).
    struct Poly {
      int degree = 0;
      FieldModel model;
      Design design;
      std::vector<Vec2> resid;
    };
    std::vector<double> rx(n * n), ry(n * n), zx(n * n, 0.0), zy(n * n, 0.0);
    auto load = [&](const Poly& p) {
      Eigen::MatrixXd basis(n * n, p.model.ei.size());
      for (int k = 0; k < n * n; ++k) basis.row(k) = p.design.a.row(grid.index[k]);
      smoother.SetPoly(basis);
      for (int k = 0; k < n * n; ++k) {
        const int i = grid.index[k];
        rx[k] = flag[i] ? zx[k] : p.resid[i].x;
        ry[k] = flag[i] ? zy[k] : p.resid[i].y;
      }
      smoother.Load(rx, ry);
    };
    auto residuals = [&](Poly* p) {
      const Eigen::Map<const Eigen::VectorXd> cx(p->model.px.data(), p->model.px.size());
      const Eigen::Map<const Eigen::VectorXd> cy(p->model.py.data(), p->model.py.size());
      const Eigen::VectorXd px = p->design.a * cx, py = p->design.a * cy;
      p->resid.resize(count);
      for (size_t i = 0; i < count; ++i) p->resid[i] = {e[i].x - px[i], e[i].y - py[i]};
    };
    Poly chosen{res.degree, m, design, {}};
    residuals(&chosen);
    // The degree: the one given, else 3 up to the grid's own, whichever gives the combined fit
    // the least score (at the smoothing given, or at each degree's own best smoothing); a lower
    // degree must win by kDegreeMargin, or, where the smoothing is stiff at both, only score as
    // well.
    const bool degree_given = opt.degree >= 3 && opt.degree <= res.degree;
    if (degree_given ? opt.degree != res.degree : res.degree > 3) {
      double best_score = HUGE_VAL;
      bool stiff = false;  // the smoothing chosen at the best degree so far
      auto is_stiff = [&](double lambda) {
        return opt.stiff_rule && n >= 65 &&
               std::pow(lambda, 1.0 / (2.0 * PenaltyOrder(n))) > kStiffWidth * (n - 1);
      };
      if (!degree_given) {
        load(chosen);
        if (opt.lambda > 0) {
          best_score = smoother.Score(opt.lambda, 0.0);
        } else {
          const GridSmoother::Choice top = smoother.Choose(noise, max_lambda);
          best_score = top.score;
          stiff = is_stiff(top.lambda);
        }
      }
      const std::vector<char> none(count, 0);
      for (int g = degree_given ? opt.degree : res.degree - 1; g >= 3; --g) {
        Poly p{g, m, {}, {}};
        p.model.ei.clear();
        p.model.ej.clear();
        PolyBasis(g, false, &p.model.ei, &p.model.ej);
        p.design = MakeDesign(p.model, d, e);
        if (!RobustPoly(&p.model, p.design, none)) continue;
        residuals(&p);
        if (degree_given) {
          chosen = std::move(p);
          break;
        }
        load(p);
        GridSmoother::Choice c;
        if (opt.lambda > 0) {
          c.lambda = opt.lambda;
          c.score = smoother.Score(opt.lambda, 0.0);
        } else {
          c = smoother.Choose(noise, max_lambda);
        }
        // A tie goes to the lower degree only when the smoothing stays stiff with it too: one
        // that turns flexible takes up with the spline what the higher degree carried.
        const bool both_stiff = stiff && opt.lambda <= 0 && is_stiff(c.lambda);
        if (c.score < best_score * (both_stiff ? 1.0 + kDegreeMargin : 1.0 - kDegreeMargin)) {
          best_score = c.score;
          stiff = both_stiff;
          chosen = std::move(p);
        }
      }
    }
    m = chosen.model;
    res.degree = chosen.degree;
    const std::vector<Vec2>& resid = chosen.resid;
    double lam = opt.lambda;
    res.criterion = opt.lambda > 0 ? Criterion::kGiven
                                   : (noise > 0 ? Criterion::kUnbiasedRisk : Criterion::kGcv);
    res.noise = noise;
    load(chosen);
    for (int it = 0; it < 6; ++it) {
      if (it > 0) {
        for (int k = 0; k < n * n; ++k) {
          const int i = grid.index[k];
          rx[k] = flag[i] ? zx[k] : resid[i].x;
          ry[k] = flag[i] ? zy[k] : resid[i].y;
        }
        smoother.Load(rx, ry);
      }
      if (opt.lambda <= 0) {
        const GridSmoother::Choice c = smoother.Choose(noise, max_lambda);
        lam = c.lambda;
        if (noise <= 0) res.criterion = c.bounded ? Criterion::kGcvBound : Criterion::kGcv;
      }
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
    res.penalty = penalty;
    res.grid = n;
    m.n = n;
    m.x0 = grid.x0;
    m.y0 = grid.y0;
    m.step = grid.step;
    m.sx = SplineControls(zx, n);
    m.sy = SplineControls(zy, n);
  } else {
    // Polynomial only: drop the outliers and fit the rest plainly.
    std::vector<double> len = PolyResiduals(m, design);
    const double thr = std::max(kOutlierFloor, kOutlierSigmas * RobustSigma(len, nullptr));
    for (size_t i = 0; i < count; ++i) flag[i] = len[i] > thr;
    if (count - std::count(flag.begin(), flag.end(), 1) >= m.ei.size() + 2) {
      std::vector<double> w(count);
      for (size_t i = 0; i < count; ++i) w[i] = flag[i] ? 0.0 : 1.0;
      if (!SolvePoly(&m, design, w)) {
        res.why = {Refusal::kDegenerate, 0.0,
                   "the points do not determine the field (collinear or repeated)"};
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
    res.why = {Refusal::kTooManyOutliers, static_cast<double>(res.outliers),
               std::to_string(res.outliers) + " of " + std::to_string(count) +
                   " points disagree with their neighbours (at most a quarter may)"};
    return res;
  }
  res.ok = true;
  return res;
}

}  // namespace galvofit
