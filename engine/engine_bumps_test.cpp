// Fields with local distortions: the nominal head plus a few Gaussian bumps (sim ScanHead's
// WithBumps), over many bump seeds. The engine's chosen smoothing is compared with the hindsight
// best: the engine's own fit at the smoothing that minimises the true error, found by a search
// that knows the head. ORV_ENGINE_BUMP_SEEDS sets how many seeds (default 20), and
// ORV_ENGINE_BUMP_GRIDS which grids (points per side, comma-separated; default 9,17,33).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/engine_test_util.h"
#include "engine/field_fit.h"
#include "engine/source.h"

namespace galvofit::test {
namespace {

// RMS (um) of the fitted field against the true head over a 41 x 41 grid of the area: how far a
// mark lands from where the model says it lands; a correction through the model is off by this.
double TrueError(const FieldModel& m, const orv::sim::ScanHead& head, double area) {
  const int k = 41;
  double sum2 = 0;
  for (int r = 0; r < k; ++r)
    for (int c = 0; c < k; ++c) {
      const Vec2 t{-area / 2 + area * c / (k - 1), -area / 2 + area * r / (k - 1)};
      const Vec2 f = m.Forward(t);
      const orv::sim::Point2 h = head.Landed(t.x, t.y);
      sum2 += (f.x - h.x) * (f.x - h.x) + (f.y - h.y) * (f.y - h.y);
    }
  return std::sqrt(sum2 / (k * k)) * 1000.0;
}

double ErrorAt(const FitData& d, double log_lambda, const orv::sim::ScanHead& head, double area) {
  const FitResult f = FitField(d, std::pow(10.0, log_lambda));
  return f.ok ? TrueError(f.model, head, area) : HUGE_VAL;
}

struct Best {
  double error = HUGE_VAL;  // um
  double lambda = 0;
};

// The smallest true error over the smoothing, from the engine's choice (log10 start): steps of
// half a decade downhill until the error rises, then a golden-section search in the last step
// pair. Starting from the choice, the best is never worse than the choice. On 100 seeds and the
// three grids it found the same best (to 0.01 um) as a scan by decades over 10^-6 .. 10^8 with a
// golden-section search around the best decade, at half the cost.
Best HindsightBest(const FitData& d, const orv::sim::ScanHead& head, double area, double start) {
  const double step = 0.5;
  double e = start, f = ErrorAt(d, e, head, area);
  const double up = ErrorAt(d, e + step, head, area), down = ErrorAt(d, e - step, head, area);
  const double dir = up < down ? step : -step;
  double next = dir > 0 ? up : down;
  double lo = e - step, hi = e + step;
  if (next < f) {
    for (int k = 0; k < 28 && next < f; ++k) {
      e += dir;
      f = next;
      next = ErrorAt(d, e + dir, head, area);
    }
    lo = e - step;
    hi = e + step;
  }
  const double g = 0.5 * (std::sqrt(5.0) - 1.0);
  double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
  double fa = ErrorAt(d, a, head, area), fb = ErrorAt(d, b, head, area);
  for (int it = 0; it < 8; ++it) {
    if (fa < fb) {
      hi = b, b = a, fb = fa, a = hi - g * (hi - lo), fa = ErrorAt(d, a, head, area);
    } else {
      lo = a, a = b, fa = fb, b = lo + g * (hi - lo), fb = ErrorAt(d, b, head, area);
    }
  }
  Best best{f, std::pow(10.0, e)};
  if (fa < best.error) best = {fa, std::pow(10.0, a)};
  if (fb < best.error) best = {fb, std::pow(10.0, b)};
  return best;
}

TEST(EngineBumpsTest, ChosenSmoothingIsCloseToTheHindsightBest) {
  const char* env = std::getenv("ORV_ENGINE_BUMP_SEEDS");
  const int seeds = env ? std::atoi(env) : 20;
  const double area = 80.0;
  struct Grid {
    int n;
    double target;  // largest ratio of the chosen fit's error to the hindsight best
    std::vector<double> ratios;
  };
  std::vector<Grid> grids;
  const char* grid_env = std::getenv("ORV_ENGINE_BUMP_GRIDS");
  const std::string wanted = "," + std::string(grid_env ? grid_env : "9,17,33") + ",";
  for (Grid g : {Grid{9, 1.25, {}}, Grid{17, 1.10, {}}, Grid{33, 1.10, {}}})
    if (wanted.find("," + std::to_string(g.n) + ",") != std::string::npos) grids.push_back(g);
  ASSERT_FALSE(grids.empty()) << "ORV_ENGINE_BUMP_GRIDS names none of 9, 17, 33";
  for (int seed = 1; seed <= seeds; ++seed) {
    for (Grid& g : grids) {
      Bench bench;
      bench.head = bench.head.WithBumps(seed);
      bench.jitter.seed(seed * 7919 + g.n);
      bench.meter = orv::sim::MeasuringDevice(seed * 104729 + g.n);
      GalvoCalRecord rec;
      MeasureStack(&rec, &bench, g.n, area);
      Source s;
      ASSERT_TRUE(SourceFromStack(rec, SlotOfOrder(g.n), &s));
      const FitResult chosen = FitField(s.data, -1.0);
      ASSERT_TRUE(chosen.ok) << seed << " " << g.n << ": " << chosen.why.text;
      const double e = TrueError(chosen.model, bench.head, area);
      const Best best = HindsightBest(s.data, bench.head, area, std::log10(chosen.lambda));
      const double ratio = e / best.error;
      g.ratios.push_back(ratio);
      std::printf("seed %2d %2d x %-2d chosen %.2f um (lambda %.3g), best %.2f um (%.3g): %.3f\n",
                  seed, g.n, g.n, e, chosen.lambda, best.error, best.lambda, ratio);
      EXPECT_LE(ratio, g.target) << "seed " << seed << ", " << g.n << " x " << g.n;
    }
  }
  for (Grid& g : grids) {
    std::vector<double> r = g.ratios;
    std::sort(r.begin(), r.end());
    std::printf("%2d x %-2d over %d seeds: ratio min %.3f median %.3f max %.3f\n", g.n, g.n, seeds,
                r.front(), r[r.size() / 2], r.back());
  }
}

}  // namespace
}  // namespace galvofit::test
