// Why the engine's smoothing choice loses on single seeds: for each head seed, several draws of
// the marks' jitter and the measuring noise; per draw the chosen fit, the hindsight best (the
// engine's fit at the smoothing and degree that minimise that draw's true error) and the
// expected-error oracle (the one smoothing and degree that minimise the mean true error over the
// draws: the best a rule could do that knows the head but not the draw).
//
//   engine_choice_study [--family broad|narrow|default] [--grid N] [--seeds S] [--draws D]
//                       [--noise-um U] [--target R] [--threads T]
//
// Defaults: broad, 17, 20 seeds, 8 draws, no noise figure, target ratio 1.05, 4 threads. Draw 0
// is the bump test's own draw. Per seed it prints draw 0's ratio of the chosen fit to the
// hindsight best with both choices, the expected-error oracle's ratio on draw 0 and its choice,
// the mean ratios over the draws and the worst draw; then how many draws exceed the target
// ratio, the chance that every seed passes with draws taken at random (the product over the
// seeds of the share of draws that pass), and how far the hindsight best's smoothing moves from
// draw to draw. Not a timed benchmark; 17 x 17 with 16 draws takes about a minute on 4 cores.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_test_util.h"
#include "engine/field_fit.h"
#include "engine/source.h"

namespace galvofit::test {
namespace {

constexpr double kArea = 80.0;
constexpr double kLo = -4.0, kHi = 7.0, kStep = 0.125;

orv::sim::ScanHead HeadOf(const std::string& family, int seed) {
  if (family == "broad") return orv::sim::ScanHead::Broad(100.0, seed);
  if (family == "narrow") return orv::sim::ScanHead(100.0).WithBumps(seed);
  return orv::sim::ScanHead(100.0);
}

struct Draw {
  double chosen = 0, lambda = 0;
  int degree = 0;
  std::vector<double> curve;  // true error by degree (3..5) and log lambda step
};

struct SeedResult {
  std::vector<Draw> draws;
};

int Steps() {
  return static_cast<int>(std::lround((kHi - kLo) / kStep)) + 1;
}

SeedResult RunSeed(const std::string& family, int n, int seed, int draws, double noise_um) {
  SeedResult out;
  const int steps = Steps();
  const int top = n <= 5 ? 3 : (n <= 9 ? 4 : 5);
  for (int d = 0; d < draws; ++d) {
    Bench bench;
    bench.head = HeadOf(family, seed);
    // Draw 0 is the bump test's own draw.
    bench.jitter.seed(seed * 7919 + n + 1000003ull * d);
    bench.meter = orv::sim::MeasuringDevice(seed * 104729 + n + 7777777ull * d);
    GalvoCalRecord rec;
    MeasureStack(&rec, &bench, n, kArea);
    Source s;
    if (!SourceFromStack(rec, SlotOfOrder(n), &s)) std::abort();
    FitOptions o;
    o.noise = noise_um / 1000.0;
    const FitResult f = FitField(s.data, o);
    Draw dr;
    dr.chosen = TrueError(f.model, bench.head, kArea);
    dr.lambda = f.lambda;
    dr.degree = f.degree;
    dr.curve.assign(3 * steps, HUGE_VAL);
    for (int g = 3; g <= top; ++g)
      for (int k = 0; k < steps; ++k) {
        FitOptions go;
        go.lambda = std::pow(10.0, kLo + k * kStep);
        go.degree = g;
        const FitResult r = FitField(s.data, go);
        dr.curve[(g - 3) * steps + k] = r.ok ? TrueError(r.model, bench.head, kArea) : HUGE_VAL;
      }
    out.draws.push_back(dr);
  }
  return out;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace
}  // namespace galvofit::test

int main(int argc, char** argv) {
  using namespace galvofit::test;
  std::string family = "broad";
  int n = 17, seeds = 20, draws = 8, threads = 4;
  double noise_um = 0, limit = 1.05;
  for (int i = 1; i < argc; i += 2) {
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (v && !std::strcmp(argv[i], "--family")) family = v;
    else if (v && !std::strcmp(argv[i], "--grid")) n = std::atoi(v);
    else if (v && !std::strcmp(argv[i], "--seeds")) seeds = std::atoi(v);
    else if (v && !std::strcmp(argv[i], "--draws")) draws = std::atoi(v);
    else if (v && !std::strcmp(argv[i], "--noise-um")) noise_um = std::atof(v);
    else if (v && !std::strcmp(argv[i], "--target")) limit = std::atof(v);
    else if (v && !std::strcmp(argv[i], "--threads")) threads = std::atoi(v);
    else {
      std::fprintf(stderr,
                   "usage: engine_choice_study [--family broad|narrow|default] [--grid 9|17|33] "
                   "[--seeds S] [--draws D] [--noise-um U] [--target R] [--threads T]\n");
      return 2;
    }
  }
  if ((family != "broad" && family != "narrow" && family != "default") ||
      SlotOfOrder(n) < 0 || n < 5 || seeds < 1 || draws < 1 || threads < 1 || noise_um < 0) {
    std::fprintf(stderr, "engine_choice_study: bad value (family, grid of a stack from 5 x 5, "
                         "positive counts, a noise of 0 or more)\n");
    return 2;
  }
  std::vector<SeedResult> res(seeds);
  std::atomic<int> next{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (int k; (k = next++) < seeds;) res[k] = RunSeed(family, n, k + 1, draws, noise_um);
    });
  for (std::thread& t : pool) t.join();
  const int steps = Steps();
  std::printf("%s %d x %d noise %.0f, %d draws\n", family.c_str(), n, n, noise_um, draws);
  std::printf(
      "seed | draw0: chosen/best  lam_c lam_b deg_c deg_b | exp-oracle/best(d0) lam* deg* | "
      "mean over draws: chosen/best  oracle/best | max over draws chosen/best\n");
  std::vector<double> r0, ro0, rmean, romean, rmax;
  double abs_c = 0, abs_b = 0, abs_o = 0;
  double pass_c = 1, pass_o = 1;  // chance that every seed passes, draws taken at random
  int over_c = 0, over_o = 0, total = 0;
  std::vector<double> spread;  // decades between the smallest and largest hindsight lambda
  for (int s = 0; s < seeds; ++s) {
    const SeedResult& sr = res[s];
    // Expected-error oracle: the curve index minimising the mean error over the draws.
    std::vector<double> mean(3 * steps, 0.0);
    for (const Draw& d : sr.draws)
      for (int k = 0; k < 3 * steps; ++k) mean[k] += d.curve[k] / sr.draws.size();
    const int star = static_cast<int>(std::min_element(mean.begin(), mean.end()) - mean.begin());
    double sum_c = 0, sum_o = 0, mx = 0;
    int ok_c = 0, ok_o = 0;
    double lmin = HUGE_VAL, lmax = -HUGE_VAL;
    for (size_t d = 0; d < sr.draws.size(); ++d) {
      const Draw& dr = sr.draws[d];
      const double best = *std::min_element(dr.curve.begin(), dr.curve.end());
      sum_c += dr.chosen / best;
      sum_o += dr.curve[star] / best;
      mx = std::max(mx, dr.chosen / best);
      ok_c += dr.chosen / best <= limit;
      ok_o += dr.curve[star] / best <= limit;
      const int bi = static_cast<int>(std::min_element(dr.curve.begin(), dr.curve.end()) -
                                      dr.curve.begin());
      const double le = kLo + (bi % steps) * kStep;
      lmin = std::min(lmin, le);
      lmax = std::max(lmax, le);
      ++total;
      abs_c += dr.chosen / (seeds * sr.draws.size());
      abs_b += best / (seeds * sr.draws.size());
      abs_o += dr.curve[star] / (seeds * sr.draws.size());
    }
    over_c += static_cast<int>(sr.draws.size()) - ok_c;
    over_o += static_cast<int>(sr.draws.size()) - ok_o;
    pass_c *= static_cast<double>(ok_c) / sr.draws.size();
    pass_o *= static_cast<double>(ok_o) / sr.draws.size();
    spread.push_back(lmax - lmin);
    const Draw& d0 = sr.draws[0];
    const int b0 = static_cast<int>(std::min_element(d0.curve.begin(), d0.curve.end()) -
                                    d0.curve.begin());
    const double best0 = d0.curve[b0];
    std::printf("%4d | %.3f %9.3g %9.3g %d %d | %.3f %9.3g %d | %.3f %.3f | %.3f\n", s + 1,
                d0.chosen / best0, d0.lambda, std::pow(10.0, kLo + (b0 % steps) * kStep),
                d0.degree, 3 + b0 / steps, d0.curve[star] / best0,
                std::pow(10.0, kLo + (star % steps) * kStep), 3 + star / steps,
                sum_c / sr.draws.size(), sum_o / sr.draws.size(), mx);
    r0.push_back(d0.chosen / best0);
    ro0.push_back(d0.curve[star] / best0);
    rmean.push_back(sum_c / sr.draws.size());
    romean.push_back(sum_o / sr.draws.size());
    rmax.push_back(mx);
  }
  auto mx = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
  std::printf(
      "SUMMARY draw0 chosen/best median %.3f max %.3f | exp-oracle/best median %.3f max %.3f | "
      "mean-over-draws chosen %.3f max %.3f, oracle %.3f max %.3f | worst single draw %.3f\n",
      Median(r0), mx(r0), Median(ro0), mx(ro0), Median(rmean), mx(rmean), Median(romean),
      mx(romean), mx(rmax));
  std::printf(
      "DRAWS over %.2f: chosen %d of %d, exp-oracle %d of %d; chance every seed passes: chosen "
      "%.3f, exp-oracle %.3f; hindsight lambda spread over draws (decades) median %.2f max %.2f\n",
      limit, over_c, total, over_o, total, pass_c, pass_o, Median(spread), mx(spread));
  std::printf("MEAN um: chosen %.4f hindsight %.4f exp-oracle %.4f\n", abs_c, abs_b, abs_o);
  return 0;
}
