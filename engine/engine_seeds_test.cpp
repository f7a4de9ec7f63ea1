// The 17 x 17 target on heads of many seeds. ORV_ENGINE_SEEDS sets how many (default 20).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "engine/engine_test_util.h"
#include "engine/galvofit.h"

namespace galvofit::test {
namespace {

TEST(EngineSeedsTest, SeventeenBySeventeenHoldsForEverySeed) {
  const char* env = std::getenv("ORV_ENGINE_SEEDS");
  const int seeds = env ? std::atoi(env) : 20;
  double worst = 0;
  // Seeds start at 2, so the default of 20 covers 2 to 21.
  for (int seed = 2; seed < 2 + seeds; ++seed) {
    Bench bench(seed);
    GalvoCalRecord rec;
    MeasureStack(&rec, &bench, 17, 80.0);
    // A refused fit ends the whole test, as there is no correction to evaluate; a missed target
    // below fails it but lets the remaining seeds run, so the printed worst covers them too.
    ASSERT_EQ(getCalibCoefs(&rec), 1) << seed;
    const Errors e = Evaluate(&rec, bench.head, 80.0);
    worst = std::max(worst, e.rms);
    EXPECT_LE(e.rms, 6.0) << "seed " << seed;
    EXPECT_LE(WorstExcess(&rec, bench.head, e.max), 25.0) << "seed " << seed;
  }
  std::printf("17x17 over %d seeds: worst RMS %.2f um\n", seeds, worst);
}

}  // namespace
}  // namespace galvofit::test
