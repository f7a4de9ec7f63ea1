// The engine's accuracy beside its peers and the physical limit, on five fields at 9 x 9, 17 x 17
// and 33 x 33: prints the table of engine/README.md. Not a timed benchmark: it measures true
// errors (um RMS of the fitted forward field against the simulated head over 41 x 41 points of
// the 80 mm area), medians and worst draws over the draws (each a field of the family, the
// default head's own, and a draw of the marks' jitter and the readings).
//
//   engine_limits [--draws N] [--grids 9,17,33] [--gp SCRIPT]     (default 10 draws)
//   bench/engine_limits_peers.sh                                    (installs the GP peer's
//                                                                    python3-sklearn, runs all)
//
// Columns: the engine as it chooses (GCV), the engine as built before the penalty was continued
// past the area (the open grid's penalty, the higher degree's margin everywhere), the engine given the measuring noise (5 um), a
// thin-plate spline per axis with its smoothing chosen by GCV, the Gaussian-process peer
// (engine_gp_peer.py: maximum-likelihood hyperparameters, Matern 5/2 or RBF with white noise, on
// the residual of a cubic trend), and the limit: the error of the best linear smoother that knows
// the truth, oracle shrinkage of the true node values in the open smoother's eigenbasis,
// sigma sqrt(2 df / N) with df = sum theta^2 / (theta^2 + sigma^2) per axis and sigma the data's
// whole noise per axis (measuring 5 um, mark jitter 2 um, rounding). Ratios: median / worst draw.
#include <sys/wait.h>
#include <unistd.h>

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

// The errors of one field and grid over the draws, um.
struct Row {
  std::string family;
  int n = 0;
  std::vector<double> ours, open, noise, tps, gp, limit;
  std::vector<Eigen::VectorXd> truth;  // per draw: x then y displacement at the 41 x 41 points
};

orv::sim::ScanHead HeadOf(const std::string& family, int seed) {
  if (family == "smooth bumps") return orv::sim::ScanHead::Broad(100.0, seed);
  if (family == "narrow bumps") return orv::sim::ScanHead(100.0).WithBumps(seed);
  if (family == "barrel + affine") return orv::sim::ScanHead::Barrel(100.0, seed);
  if (family == "two-mirror") return orv::sim::ScanHead::TwoMirror(100.0, seed);
  return orv::sim::ScanHead(100.0);
}

std::string Ratio(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.empty() || b.size() != a.size()) return "";
  std::vector<double> r;
  for (size_t k = 0; k < a.size(); ++k) r.push_back(a[k] / b[k]);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.3f / %.3f", Median(r), Max(r));
  return buf;
}

std::string Value(const std::vector<double>& v) {
  if (v.empty()) return "";
  char buf[24];
  std::snprintf(buf, sizeof buf, "%.2f", Median(v));
  return buf;
}

// Runs the Gaussian-process peer on every row's stacks; false (with a note) when it cannot.
bool RunGaussianProcess(const std::string& script, const std::string& input,
                        std::vector<Row>* rows) {
  char dir[] = "/tmp/engine-limits-XXXXXX";
  if (mkdtemp(dir) == nullptr) return false;
  const std::string in = std::string(dir) + "/stacks.txt", out = std::string(dir) + "/gp.txt";
  std::FILE* f = std::fopen(in.c_str(), "w");
  if (f == nullptr) return false;
  std::fputs(input.c_str(), f);
  std::fclose(f);
  const std::string command =
      "/usr/bin/python3 '" + script + "' '" + in + "' '" + out + "' " + std::to_string(kArea);
  const int status = std::system(command.c_str());
  bool ok = status == 0;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
    std::printf(
        "Gaussian-process peer: python3-sklearn is not installed "
        "(bench/engine_limits_peers.sh installs it); its columns are left out.\n\n");
  } else if (!ok) {
    std::printf("Gaussian-process peer: %s failed; its columns are left out.\n\n", script.c_str());
  }
  std::FILE* g = ok ? std::fopen(out.c_str(), "r") : nullptr;
  const int points = kEval * kEval;
  for (Row& row : *rows)
    for (const Eigen::VectorXd& truth : row.truth) {
      double sum2 = 0;
      for (int k = 0; g != nullptr && k < points; ++k) {
        double ex = 0, ey = 0;
        if (std::fscanf(g, "%lf %lf", &ex, &ey) != 2) {
          ok = false;
          break;
        }
        sum2 +=
            (ex - truth[k]) * (ex - truth[k]) + (ey - truth[points + k]) * (ey - truth[points + k]);
      }
      if (ok) row.gp.push_back(std::sqrt(sum2 / points) * 1000.0);
    }
  if (g != nullptr) std::fclose(g);
  if (!ok)
    for (Row& row : *rows) row.gp.clear();
  std::system(("rm -rf " + std::string(dir)).c_str());
  return ok;
}

int Run(int draws, const std::vector<int>& grids, const std::string& gp_script) {
  const std::vector<Vec2> ev = EvalPoints();
  const char* families[] = {"two-mirror", "smooth bumps", "barrel + affine", "default head",
                            "narrow bumps"};
  std::vector<Row> rows;
  std::string gp_input;
  for (int n : grids) {
    Bench probe;
    GalvoCalRecord rec0;
    MeasureStack(&rec0, &probe, n, kArea);
    Source s0;
    if (!SourceFromStack(rec0, SlotOfOrder(n), &s0)) return 1;
    const ThinPlate tps(s0.data.nominal);
    const Eigen::MatrixXd u = SmootherBasis(n);
    for (const char* family : families) {
      Row row;
      row.family = family;
      row.n = n;
      for (int seed = 1; seed <= draws; ++seed) {
        Bench bench;
        bench.head = HeadOf(family, seed);
        bench.jitter.seed(seed * 7919 + n);
        bench.meter = orv::sim::MeasuringDevice(seed * 104729 + n);
        GalvoCalRecord rec;
        MeasureStack(&rec, &bench, n, kArea);
        Source s;
        if (!SourceFromStack(rec, SlotOfOrder(n), &s)) return 1;
        FitOptions plain, open, noise;
        open.penalty = kOpenPenalty;
        open.stiff_rule = false;
        noise.noise = 0.005;
        const FitResult a = FitField(s.data, plain), b = FitField(s.data, noise);
        const FitResult o = FitField(s.data, open);
        if (!a.ok || !b.ok || !o.ok) return 1;
        row.ours.push_back(TrueError(a.model, bench.head, kArea));
        row.open.push_back(TrueError(o.model, bench.head, kArea));
        row.noise.push_back(TrueError(b.model, bench.head, kArea));
        const size_t count = s.data.nominal.size();
        Eigen::VectorXd y[2] = {Eigen::VectorXd(count), Eigen::VectorXd(count)};
        char line[96];
        std::snprintf(line, sizeof line, "case %zu\n", count);
        gp_input += line;
        for (size_t i = 0; i < count; ++i) {
          y[0][i] = s.data.measured[i].x - s.data.nominal[i].x;
          y[1][i] = s.data.measured[i].y - s.data.nominal[i].y;
          std::snprintf(line, sizeof line, "%.6f %.6f %.6f %.6f\n", s.data.nominal[i].x,
                        s.data.nominal[i].y, y[0][i], y[1][i]);
          gp_input += line;
        }
        Eigen::VectorXd truth(2 * ev.size());
        for (size_t k = 0; k < ev.size(); ++k) {
          const orv::sim::Point2 h = bench.head.Landed(ev[k].x, ev[k].y);
          truth[k] = h.x - ev[k].x;
          truth[ev.size() + k] = h.y - ev[k].y;
        }
        row.truth.push_back(truth);
        double gcv2 = 0;
        for (int axis = 0; axis < 2; ++axis) {
          const Eigen::VectorXd t = truth.segment(axis * ev.size(), ev.size());
          gcv2 += (tps.Evaluate(y[axis], tps.GcvLogLambda(y[axis])) - t).squaredNorm();
        }
        row.tps.push_back(std::sqrt(gcv2 / ev.size()) * 1000.0);
        row.limit.push_back(Limit(bench.head, n, u));
      }
      rows.push_back(std::move(row));
      std::fprintf(stderr, "engine_limits: %s %d x %d done\n", family, n, n);
    }
  }
  if (!gp_script.empty()) RunGaussianProcess(gp_script, gp_input, &rows);
  std::printf(
      "| Field, grid | ours | as built | ours, noise given | spline, GCV | Gaussian process | "
      "limit | ours / as built | ours / spline | ours / Gaussian process | ours / limit |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const Row& r : rows) {
    std::printf("| %s %d x %d | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n",
                r.family.c_str(), r.n, r.n, Value(r.ours).c_str(), Value(r.open).c_str(),
                Value(r.noise).c_str(), Value(r.tps).c_str(), Value(r.gp).c_str(),
                Value(r.limit).c_str(), Ratio(r.ours, r.open).c_str(), Ratio(r.ours, r.tps).c_str(),
                Ratio(r.ours, r.gp).c_str(), Ratio(r.ours, r.limit).c_str());
  }
  return 0;
}

}  // namespace
}  // namespace galvofit::test

int main(int argc, char** argv) {
  int draws = 10;
  std::vector<int> grids = {9, 17, 33};
  std::string gp;
  for (int i = 1; i < argc; ++i) {
    if ((std::strcmp(argv[i], "--draws") == 0 || std::strcmp(argv[i], "--seeds") == 0) &&
        i + 1 < argc) {
      draws = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--grids") == 0 && i + 1 < argc) {
      grids.clear();
      for (const char* p = argv[++i]; *p != '\0';) {
        grids.push_back(std::atoi(p));
        while (*p != '\0' && *p != ',') ++p;
        if (*p == ',') ++p;
      }
    } else if (std::strcmp(argv[i], "--gp") == 0 && i + 1 < argc) {
      gp = argv[++i];
    } else {
      std::fprintf(stderr, "usage: engine_limits [--draws N] [--grids 9,17,33] [--gp SCRIPT]\n");
      return 2;
    }
  }
  if (draws < 1) {
    std::fprintf(stderr, "engine_limits: --draws takes a positive number\n");
    return 2;
  }
  for (int n : grids)
    if (n != 9 && n != 17 && n != 33 && n != 25) {
      std::fprintf(stderr, "engine_limits: --grids takes 9, 17, 25 and 33\n");
      return 2;
    }
  return galvofit::test::Run(draws, grids, gp);
}
