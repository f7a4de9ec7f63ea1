// The engine's accuracy beside a peer and the physical limit, on the default head and two bump
// families (the engine's bump test has them), at 9 x 9, 17 x 17 and 33 x 33: prints the table of
// engine/README.md. Not a timed benchmark: it measures true errors (um RMS of the fitted forward
// field against the simulated head over 41 x 41 points of the 80 mm area), medians over seeds.
//
//   engine_limits [--seeds N]     (default 20; the default head varies its marks and readings)
//
// Columns: the engine as it chooses (GCV), the engine given the measuring noise (5 um), the
// engine's own fit at the smoothing and degree that minimise the true error (hindsight), a
// thin-plate spline per axis with its smoothing chosen by GCV (its default) and with the
// smoothing that minimises the true error (hindsight), and the limit: the error of the best
// linear smoother that knows the truth, oracle shrinkage of the true node values in the engine
// smoother's own eigenbasis, sigma sqrt(2 df / N) with df = sum theta^2 / (theta^2 + sigma^2) per
// axis and sigma the data's whole noise per axis (measuring 5 um, mark jitter 2 um, rounding).
#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine_test_util.h"
#include "engine/field_fit.h"
#include "engine/source.h"

namespace galvofit::test {
namespace {

constexpr double kArea = 80.0;
constexpr int kEval = 41;  // evaluation points per side, as the engine's true error
const double kSigma = std::sqrt(0.005 * 0.005 + 0.002 * 0.002 + 1e-6 / 12.0);  // mm per axis

std::vector<Vec2> EvalPoints() {
  std::vector<Vec2> p;
  for (int r = 0; r < kEval; ++r)
    for (int c = 0; c < kEval; ++c)
      p.push_back({-kArea / 2 + kArea * c / (kEval - 1), -kArea / 2 + kArea * r / (kEval - 1)});
  return p;
}

double Phi(double r2) {
  return r2 > 0 ? 0.5 * r2 * std::log(r2) : 0.0;  // r^2 log r
}

// Minimum of f over log10 lambda in [lo, hi]: a scan by quarter decades, then golden section.
double MinimiseLog(const std::function<double(double)>& f, double lo, double hi) {
  double best = lo, best_v = HUGE_VAL;
  for (double e = lo; e <= hi; e += 0.25) {
    const double v = f(e);
    if (v < best_v) best_v = v, best = e;
  }
  double a0 = best - 0.25, b0 = best + 0.25;
  const double g = 0.5 * (std::sqrt(5.0) - 1.0);
  double a = b0 - g * (b0 - a0), b = a0 + g * (b0 - a0), fa = f(a), fb = f(b);
  for (int it = 0; it < 25; ++it) {
    if (fa < fb) {
      b0 = b, b = a, fb = fa, a = b0 - g * (b0 - a0), fa = f(a);
    } else {
      a0 = a, a = b, fa = fb, b = a0 + g * (b0 - a0), fb = f(b);
    }
  }
  return fa < fb ? a : b;
}

// A thin-plate spline smoother on fixed sites, f = sum w_i phi(|x - t_i|) + affine, minimising
// |y - f|^2 + lambda J(f). Decomposed once per site set: w = Q2 V (D + lambda)^-1 V' Q2' y.
class ThinPlate {
 public:
  explicit ThinPlate(const std::vector<Vec2>& sites) : n_(static_cast<int>(sites.size())) {
    const double s = 1.0 / (kArea / 2);  // coordinates scaled to the area's half size
    Eigen::MatrixXd k(n_, n_), p(n_, 3);
    for (int i = 0; i < n_; ++i) {
      p.row(i) << 1.0, sites[i].x * s, sites[i].y * s;
      for (int j = 0; j < n_; ++j) {
        const double dx = (sites[i].x - sites[j].x) * s, dy = (sites[i].y - sites[j].y) * s;
        k(i, j) = Phi(dx * dx + dy * dy);
      }
    }
    Eigen::HouseholderQR<Eigen::MatrixXd> qr(p);
    const Eigen::MatrixXd q = qr.householderQ();
    q1_ = q.leftCols(3);
    q2_ = q.rightCols(n_ - 3);
    r_ = qr.matrixQR().topLeftCorner(3, 3).triangularView<Eigen::Upper>();
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> es(q2_.transpose() * k * q2_);
    d_ = es.eigenvalues();
    qv_ = q2_ * es.eigenvectors();
    k_ = k;
    const std::vector<Vec2> ev = EvalPoints();
    e_.resize(ev.size(), n_);
    ep_.resize(ev.size(), 3);
    for (size_t a = 0; a < ev.size(); ++a) {
      ep_.row(a) << 1.0, ev[a].x * s, ev[a].y * s;
      for (int j = 0; j < n_; ++j) {
        const double dx = (ev[a].x - sites[j].x) * s, dy = (ev[a].y - sites[j].y) * s;
        e_(a, j) = Phi(dx * dx + dy * dy);
      }
    }
  }

  // log10 of the lambda that GCV chooses for values y.
  double GcvLogLambda(const Eigen::VectorXd& y) const {
    const Eigen::VectorXd z = qv_.transpose() * y;
    const double mean_d = d_.mean();
    auto gcv = [&](double e) {
      const double lam = std::pow(10.0, e) * mean_d;
      double rss = 0, tr = 0;
      for (int j = 0; j < d_.size(); ++j) {
        const double h = lam / (d_[j] + lam);
        rss += h * h * z[j] * z[j];
        tr += h;
      }
      return n_ * rss / (tr * tr);
    };
    return MinimiseLog(gcv, -8.0, 6.0);
  }

  // The fitted values at the evaluation points for log10 lambda (relative to the mean eigenvalue).
  Eigen::VectorXd Evaluate(const Eigen::VectorXd& y, double log_lambda) const {
    const double lam = std::pow(10.0, log_lambda) * d_.mean();
    const Eigen::VectorXd z = qv_.transpose() * y;
    const Eigen::VectorXd w = qv_ * (z.array() / (d_.array() + lam)).matrix();
    const Eigen::VectorXd rest = y - k_ * w - lam * w;
    const Eigen::Vector3d a = r_.triangularView<Eigen::Upper>().solve(q1_.transpose() * rest);
    return e_ * w + ep_ * a;
  }

 private:
  int n_;
  Eigen::MatrixXd q1_, q2_, qv_, k_, e_, ep_;
  Eigen::Matrix3d r_;
  Eigen::VectorXd d_;
};

// Eigenvectors of D'D, D the differences of the engine smoother's order on n nodes.
Eigen::MatrixXd SmootherBasis(int n) {
  const int q = n <= 9 ? 2 : 4;
  static const double binom[5][5] = {{1}, {-1, 1}, {1, -2, 1}, {-1, 3, -3, 1}, {1, -4, 6, -4, 1}};
  Eigen::MatrixXd d = Eigen::MatrixXd::Zero(n - q, n);
  for (int i = 0; i < n - q; ++i)
    for (int k = 0; k <= q; ++k) d(i, i + k) = binom[q][k];
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> es(d.transpose() * d);
  return es.eigenvectors();
}

// The limit (um RMS at the nodes): oracle shrinkage of the true displacement at the nodes of the
// n x n grid over the area, in the smoother's eigenbasis.
double Limit(const orv::sim::ScanHead& head, int n, const Eigen::MatrixXd& u) {
  Eigen::MatrixXd tx(n, n), ty(n, n);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const double x = -kArea / 2 + kArea * c / (n - 1), y = -kArea / 2 + kArea * r / (n - 1);
      const orv::sim::Point2 h = head.Landed(x, y);
      tx(r, c) = h.x - x;
      ty(r, c) = h.y - y;
    }
  const Eigen::MatrixXd cx = u.transpose() * tx * u, cy = u.transpose() * ty * u;
  const double s2 = kSigma * kSigma;
  double df = 0;
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b)
      for (double t : {cx(a, b), cy(a, b)}) df += t * t / (t * t + s2);
  return std::sqrt(s2 * df / (n * n)) * 1000.0;  // df summed over both axes: 2 df per axis
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Max(const std::vector<double>& v) {
  return *std::max_element(v.begin(), v.end());
}

struct Row {
  std::vector<double> ours, ours_noise, ours_best, tps, tps_best, limit;
};

orv::sim::ScanHead HeadOf(const std::string& family, int seed) {
  if (family == "broad") return orv::sim::ScanHead::Broad(100.0, seed);
  if (family == "narrow") return orv::sim::ScanHead(100.0).WithBumps(seed);
  return orv::sim::ScanHead(100.0);
}

int Run(int seeds) {
  const std::vector<Vec2> ev = EvalPoints();
  std::printf(
      "| Field, grid | ours | ours, noise given | ours, hindsight | TPS, GCV | TPS, hindsight | "
      "limit | ours / TPS hindsight (median, max) | ours hindsight / TPS hindsight (median, max) "
      "| ours / limit (median, max) | ours with noise / limit (median, max) |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (int n : {9, 17, 33}) {
    Bench probe;
    GalvoCalRecord rec0;
    MeasureStack(&rec0, &probe, n, kArea);
    Source s0;
    if (!SourceFromStack(rec0, SlotOfOrder(n), &s0)) return 1;
    const ThinPlate tps(s0.data.nominal);
    const Eigen::MatrixXd u = SmootherBasis(n);
    for (const char* family : {"default head", "narrow", "broad"}) {
      Row row;
      for (int seed = 1; seed <= seeds; ++seed) {
        Bench bench;
        bench.head = HeadOf(family, seed);
        bench.jitter.seed(seed * 7919 + n);
        bench.meter = orv::sim::MeasuringDevice(seed * 104729 + n);
        GalvoCalRecord rec;
        MeasureStack(&rec, &bench, n, kArea);
        Source s;
        if (!SourceFromStack(rec, SlotOfOrder(n), &s)) return 1;
        FitOptions plain, noise;
        noise.noise = 0.005;
        const FitResult a = FitField(s.data, plain), b = FitField(s.data, noise);
        if (!a.ok || !b.ok) return 1;
        row.ours.push_back(TrueError(a.model, bench.head, kArea));
        row.ours_noise.push_back(TrueError(b.model, bench.head, kArea));
        row.ours_best.push_back(HindsightBest(s.data, bench.head, kArea, a).error);
        // The thin-plate spline per axis on the same displacements.
        const size_t count = s.data.nominal.size();
        Eigen::VectorXd y[2] = {Eigen::VectorXd(count), Eigen::VectorXd(count)};
        for (size_t i = 0; i < count; ++i) {
          y[0][i] = s.data.measured[i].x - s.data.nominal[i].x;
          y[1][i] = s.data.measured[i].y - s.data.nominal[i].y;
        }
        Eigen::VectorXd truth[2] = {Eigen::VectorXd(ev.size()), Eigen::VectorXd(ev.size())};
        for (size_t k = 0; k < ev.size(); ++k) {
          const orv::sim::Point2 h = bench.head.Landed(ev[k].x, ev[k].y);
          truth[0][k] = h.x - ev[k].x;
          truth[1][k] = h.y - ev[k].y;
        }
        double gcv2 = 0, best2 = 0;
        for (int axis = 0; axis < 2; ++axis) {
          auto err2 = [&](double e) {
            return (tps.Evaluate(y[axis], e) - truth[axis]).squaredNorm();
          };
          gcv2 += err2(tps.GcvLogLambda(y[axis]));
          best2 += err2(MinimiseLog(err2, -8.0, 6.0));
        }
        row.tps.push_back(std::sqrt(gcv2 / ev.size()) * 1000.0);
        row.tps_best.push_back(std::sqrt(best2 / ev.size()) * 1000.0);
        row.limit.push_back(Limit(bench.head, n, u));
      }
      std::vector<double> to_tps, best_to_tps, to_limit, noise_to_limit;
      for (size_t k = 0; k < row.ours.size(); ++k) {
        to_tps.push_back(row.ours[k] / row.tps_best[k]);
        best_to_tps.push_back(row.ours_best[k] / row.tps_best[k]);
        to_limit.push_back(row.ours[k] / row.limit[k]);
        noise_to_limit.push_back(row.ours_noise[k] / row.limit[k]);
      }
      std::printf(
          "| %s %d x %d | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.3f, %.3f | %.3f, %.3f | "
          "%.3f, %.3f | %.3f, %.3f |\n",
          family, n, n, Median(row.ours), Median(row.ours_noise), Median(row.ours_best),
          Median(row.tps), Median(row.tps_best), Median(row.limit), Median(to_tps), Max(to_tps),
          Median(best_to_tps), Max(best_to_tps), Median(to_limit), Max(to_limit),
          Median(noise_to_limit), Max(noise_to_limit));
      std::fflush(stdout);
    }
  }
  return 0;
}

}  // namespace
}  // namespace galvofit::test

int main(int argc, char** argv) {
  int seeds = 20;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seeds") == 0 && i + 1 < argc) {
      seeds = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: engine_limits [--seeds N]\n");
      return 2;
    }
  }
  if (seeds < 1) {
    std::fprintf(stderr, "engine_limits: --seeds takes a positive number\n");
    return 2;
  }
  return galvofit::test::Run(seeds);
}
