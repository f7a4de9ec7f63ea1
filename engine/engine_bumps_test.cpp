// Fields with local distortions, over many bump seeds: the engine's chosen smoothing and degree
// against the hindsight best, the engine's own fit at the smoothing and degree that minimise the
// true error, found by a search that knows the head. Two families: the nominal head plus narrow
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
  double target;    // largest ratio of the chosen fit's error to the hindsight best
  double median;    // largest median ratio over the seeds (0: none)
};

orv::sim::ScanHead HeadOf(const Case& c, int seed) {
  if (std::string(c.family) == "broad") return orv::sim::ScanHead::Broad(100.0, seed);
  return orv::sim::ScanHead(100.0).WithBumps(seed);
}

TEST(EngineBumpsTest, ChosenFitIsCloseToTheHindsightBest) {
  const char* env = std::getenv("ORV_ENGINE_BUMP_SEEDS");
  const int seeds = env ? std::atoi(env) : 20;
  const char* grid_env = std::getenv("ORV_ENGINE_BUMP_GRIDS");
  const std::string wanted = "," + std::string(grid_env ? grid_env : "9,17,33") + ",";
  // On 17 x 17 and denser the narrow family's targets are its figures before the degree was
  // chosen with the smoothing (1.033, 1.015 against this hindsight), as is the broad family's
  // 9 x 9 without a noise figure (1.811: the bound keeps the noise). On the broad family GCV's
  // spread from seed to seed costs up to 15 % on single seeds; its median stays within 5 %. The
  // hindsight best is one draw's: on 17 x 17 seeds 5 and 15 even the smoothing that minimises
  // the expected error is 14 % off it (bench/engine_choice_study, engine/README.md).
  const Case all[] = {
      {"narrow", 9, 0, 1.25, 0},     {"narrow", 9, 5, 1.10, 0},     {"narrow", 17, 0, 1.035, 0},
      {"narrow", 33, 0, 1.016, 0},   {"broad", 9, 0, 1.82, 0},      {"broad", 9, 5, 1.25, 1.06},
      {"broad", 17, 0, 1.15, 1.05},  {"broad", 33, 0, 1.15, 1.05},
  };
  std::vector<Case> cases;
  for (const Case& c : all)
    if (wanted.find("," + std::to_string(c.n) + ",") != std::string::npos) cases.push_back(c);
  ASSERT_FALSE(cases.empty()) << "ORV_ENGINE_BUMP_GRIDS names none of 9, 17, 33";
  std::vector<std::vector<double>> ratios(cases.size());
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
      const double e = TrueError(chosen.model, bench.head, kArea);
      const Best best = HindsightBest(s.data, bench.head, kArea, chosen);
      const double ratio = e / best.error;
      ratios[k].push_back(ratio);
      std::printf(
          "%-6s seed %2d %2d x %-2d noise %.0f: chosen %.2f um (lambda %.3g, degree %d), best "
          "%.2f um (%.3g, %d): %.3f\n",
          c.family, seed, c.n, c.n, c.noise_um, e, chosen.lambda, chosen.degree, best.error,
          best.lambda, best.degree, ratio);
      EXPECT_LE(ratio, c.target) << c.family << " seed " << seed << ", " << c.n << " x " << c.n
                                 << ", noise " << c.noise_um;
    }
  }
  for (size_t k = 0; k < cases.size(); ++k) {
    std::vector<double> r = ratios[k];
    std::sort(r.begin(), r.end());
    const Case& c = cases[k];
    const double median = r[r.size() / 2];
    std::printf("%-6s %2d x %-2d noise %.0f over %d seeds: ratio min %.3f median %.3f max %.3f\n",
                c.family, c.n, c.n, c.noise_um, seeds, r.front(), median, r.back());
    if (c.median > 0 && seeds >= 10) {
      EXPECT_LE(median, c.median) << c.family << " " << c.n << " x " << c.n;
    }
  }
}

}  // namespace
}  // namespace galvofit::test
