// Fields with local distortions, over many bump seeds (medians and worst draws): the engine's
// chosen smoothing and degree against the hindsight best, the engine's own fit at the smoothing
// and degree that minimise the true error, found by a search that knows the head. Two families: the nominal head plus narrow
// bumps (sim ScanHead's WithBumps), and broad bumps on a head without lens distortion
// (ScanHead::Broad), smoother than any lens, where too little smoothing lets the noise through.
// ORV_ENGINE_BUMP_SEEDS sets how many seeds (default 20), and ORV_ENGINE_BUMP_GRIDS which grids
// (points per side, comma-separated; default 9,17,33).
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

constexpr double kArea = 80.0;

struct Case {
  const char* family;  // "narrow" or "broad"
  int n;
  double noise_um;  // the measuring noise given to the fit; 0: none
  double median;    // largest median over the seeds of the chosen fit's error / hindsight best
  double worst;     // largest such ratio on any seed (the worst draw of the noise)
};

orv::sim::ScanHead HeadOf(const Case& c, int seed) {
  if (std::string(c.family) == "broad") return orv::sim::ScanHead::Broad(100.0, seed);
  return orv::sim::ScanHead(100.0).WithBumps(seed);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Over the seeds (each a field and a draw of the marks' jitter and the readings): the median and
// the worst draw of the chosen fit against the hindsight best, and against the engine as built
// before (the open grid's penalty, the higher degree's margin everywhere), which no family may
// trail by more than 1 % in the median.
TEST(EngineBumpsTest, ChosenFitIsCloseToTheHindsightBest) {
  const char* env = std::getenv("ORV_ENGINE_BUMP_SEEDS");
  const int seeds = env ? std::atoi(env) : 20;
  const char* grid_env = std::getenv("ORV_ENGINE_BUMP_GRIDS");
  const std::string wanted = "," + std::string(grid_env ? grid_env : "9,17,33") + ",";
  // 9 x 9 without a noise figure keeps the bound, and with it the broad family's noise (1.46).
  // The hindsight best is one draw's: on 17 x 17 some draws are 14 % off even for the smoothing
  // that minimises the expected error (bench/engine_choice_study, engine/README.md).
  const Case all[] = {
      {"narrow", 9, 0, 1.05, 1.25},  {"narrow", 9, 5, 1.03, 1.10},  {"narrow", 17, 0, 1.02, 1.06},
      {"narrow", 33, 0, 1.01, 1.04}, {"broad", 9, 0, 1.50, 1.82},   {"broad", 9, 5, 1.06, 1.25},
      {"broad", 17, 0, 1.05, 1.15},  {"broad", 33, 0, 1.05, 1.20},
  };
  std::vector<Case> cases;
  for (const Case& c : all)
    if (wanted.find("," + std::to_string(c.n) + ",") != std::string::npos) cases.push_back(c);
  ASSERT_FALSE(cases.empty()) << "ORV_ENGINE_BUMP_GRIDS names none of 9, 17, 33";
  std::vector<std::vector<double>> to_best(cases.size()), to_open(cases.size());
  for (int seed = 1; seed <= seeds; ++seed) {
    for (size_t k = 0; k < cases.size(); ++k) {
      const Case& c = cases[k];
      Bench bench;
      bench.head = HeadOf(c, seed);
      bench.jitter.seed(seed * 7919 + c.n);
      bench.meter = orv::sim::MeasuringDevice(seed * 104729 + c.n);
      GalvoCalRecord rec;
      MeasureStack(&rec, &bench, c.n, kArea);
      Source s;
      ASSERT_TRUE(SourceFromStack(rec, SlotOfOrder(c.n), &s));
      FitOptions options;
      options.noise = c.noise_um / 1000.0;
      const FitResult chosen = FitField(s.data, options);
      ASSERT_TRUE(chosen.ok) << seed << " " << c.n << ": " << chosen.why.text;
      options.penalty = kOpenPenalty;
      options.stiff_rule = false;
      const FitResult open = FitField(s.data, options);
      ASSERT_TRUE(open.ok) << seed << " " << c.n << ": " << open.why.text;
      const double e = TrueError(chosen.model, bench.head, kArea);
      const double e_open = TrueError(open.model, bench.head, kArea);
      const Best best = HindsightBest(s.data, bench.head, kArea, chosen);
      to_best[k].push_back(e / best.error);
      to_open[k].push_back(e / e_open);
      std::printf(
          "%-6s seed %2d %2d x %-2d noise %.0f: chosen %.2f um (lambda %.3g, degree %d), best "
          "%.2f um (%.3g, %d): %.3f; engine before %.2f um\n",
          c.family, seed, c.n, c.n, c.noise_um, e, chosen.lambda, chosen.degree, best.error,
          best.lambda, best.degree, e / best.error, e_open);
    }
  }
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    const double median = Median(to_best[k]);
    const double worst = *std::max_element(to_best[k].begin(), to_best[k].end());
    const double open_median = Median(to_open[k]);
    const double open_worst = *std::max_element(to_open[k].begin(), to_open[k].end());
    std::printf(
        "%-6s %2d x %-2d noise %.0f over %d seeds: to the hindsight best median %.3f worst %.3f; "
        "to the engine before median %.3f worst %.3f\n",
        c.family, c.n, c.n, c.noise_um, seeds, median, worst, open_median, open_worst);
    const std::string what = std::string(c.family) + " " + std::to_string(c.n) + " x " +
                             std::to_string(c.n) + ", noise " + std::to_string(c.noise_um);
    EXPECT_LE(worst, c.worst) << what;
    if (seeds >= 10) {
      EXPECT_LE(median, c.median) << what;
      EXPECT_LE(open_median, 1.01) << what;
    }
  }
}

// The degree on 65 x 65 follows the smoothing: broad bumps, whose smoothing is stiff, keep
// degree 3 where degree 5 was worse on most draws; the default head, whose lens ripple keeps the
// smoothing flexible, keeps degree 5 and with it its largest error at the area's border.
TEST(EngineBumpsTest, DegreeOnTheDensestGrid) {
  constexpr int n = 65;
  std::vector<double> chosen_to_five;
  for (int seed = 1; seed <= 5; ++seed) {
    Bench bench;
    bench.head = orv::sim::ScanHead::Broad(100.0, seed);
    bench.jitter.seed(seed * 7919 + n);
    bench.meter = orv::sim::MeasuringDevice(seed * 104729 + n);
    GalvoCalRecord rec;
    MeasureStack(&rec, &bench, n, kArea);
    Source s;
    ASSERT_TRUE(SourceFromStack(rec, SlotOfOrder(n), &s));
    const FitResult chosen = FitField(s.data, {});
    FitOptions five;
    five.degree = 5;
    const FitResult fifth = FitField(s.data, five);
    ASSERT_TRUE(chosen.ok && fifth.ok) << seed;
    EXPECT_EQ(chosen.degree, 3) << "broad seed " << seed;
    chosen_to_five.push_back(TrueError(chosen.model, bench.head, kArea) /
                             TrueError(fifth.model, bench.head, kArea));
  }
  EXPECT_LT(Median(chosen_to_five), 1.0);
  Bench bench;
  GalvoCalRecord rec;
  MeasureStack(&rec, &bench, n, kArea);
  Source s;
  ASSERT_TRUE(SourceFromStack(rec, SlotOfOrder(n), &s));
  EXPECT_EQ(FitField(s.data, {}).degree, 5);
}

}  // namespace
}  // namespace galvofit::test
