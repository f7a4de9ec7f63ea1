// End-to-end scenarios on the simulated head: measure a stack (through the record's current
// correction), fit it with getCalibCoefs, and measure where marks through the result land.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/engine_test_util.h"
#include "engine/galvofit.h"

namespace galvofit::test {
namespace {

constexpr double kField = 100.0;
constexpr double kArea = 80.0;
// Over the whole field a correction may exceed neither the uncorrected error nor its own largest
// error inside the area by more than this (um): where the head happens to be right, extrapolating
// cannot be expected to beat it exactly.
constexpr double kFieldTolerance = 25.0;

void Report(const char* what, const Errors& e) {
  std::printf("%-36s RMS %7.2f um  max %7.2f um\n", what, e.rms, e.max);
}

uint64_t ScanHeadSeed() {
  return orv::sim::ScanHead::kDefaultToolSeed;
}

// One uncorrected round of n x n on a fresh record.
GalvoCalRecord Round(Bench* bench, int n) {
  GalvoCalRecord rec;
  MeasureStack(&rec, bench, n, kArea);
  EXPECT_EQ(getCalibCoefs(&rec), 1) << n << "x" << n;
  return rec;
}

TEST(EngineTest, UncorrectedFieldOfTheDefaultHead) {
  Bench bench;
  const Errors e = Uncorrected(bench.head, kArea);
  Report("uncorrected, area", e);
  EXPECT_NEAR(e.rms, 210, 30);
  EXPECT_NEAR(e.max, 610, 60);
}

struct GridTarget {
  int n;
  double rms_um;
  double max_um;    // 0: no target
  double noise_um;  // the measuring noise given to the fit; 0: none
};

TEST(EngineTest, GridTargetsOnTheDefaultHead) {
  // With the noise given, 9 x 9 is fitted without the bound: the targets hold all the same.
  const GridTarget targets[] = {
      {9, 8.0, 25.0, 0}, {9, 8.0, 25.0, 5}, {17, 6.0, 0, 0}, {33, 4.0, 0, 0}, {65, 3.0, 0, 0}};
  for (const GridTarget& t : targets) {
    Bench bench;
    GalvoCalRecord rec;
    MeasureStack(&rec, &bench, t.n, kArea);
    const GalvoFitOptions options{t.noise_um / 1000.0, {}};
    ASSERT_EQ(getCalibCoefsWith(&rec, &options), 1) << t.n;
    const Errors e = Evaluate(&rec, bench.head, kArea);
    char what[64];
    std::snprintf(what, sizeof what, "%dx%d, area%s", t.n, t.n, t.noise_um > 0 ? ", noise" : "");
    Report(what, e);
    EXPECT_LE(e.rms, t.rms_um) << t.n;
    if (t.max_um > 0) {
      EXPECT_LE(e.max, t.max_um) << t.n;
    }
    const double excess = WorstExcess(&rec, bench.head, e.max);
    std::printf("%-36s whole field: worst excess %.1f um\n", what, excess);
    EXPECT_LE(excess, kFieldTolerance) << t.n;
  }
}

TEST(EngineTest, OtherFieldSizesMeetTheSameTargets) {
  for (double field : {50.0, 300.0}) {
    Bench bench(ScanHeadSeed(), field);
    GalvoCalRecord rec;
    MeasureStack(&rec, &bench, 17, 0.8 * field);
    ASSERT_EQ(getCalibCoefs(&rec), 1) << field;
    const Errors e = Evaluate(&rec, bench.head, 0.8 * field);
    char what[64];
    std::snprintf(what, sizeof what, "17x17, field %.0f mm", field);
    Report(what, e);
    EXPECT_LE(e.rms, 6.0) << field;
    EXPECT_LE(WorstExcess(&rec, bench.head, e.max), kFieldTolerance) << field;
  }
}

TEST(EngineTest, SecondRoundThroughTheFirstIsAtLeastAsGood) {
  Bench bench;
  GalvoCalRecord rec = Round(&bench, 9);
  const Errors first = Evaluate(&rec, bench.head, kArea);
  MeasureStack(&rec, &bench, 9, kArea);  // marks through the first correction
  ASSERT_EQ(getCalibCoefs(&rec), 1);
  const Errors second = Evaluate(&rec, bench.head, kArea);
  Report("9x9 first round", first);
  Report("9x9 second round through first", second);
  EXPECT_LE(second.rms, first.rms * 1.02);
  EXPECT_LE(second.rms, 8.0);
  EXPECT_LE(second.max, 25.0);
  EXPECT_EQ(rec.nStack, 2);
  EXPECT_LE(WorstExcess(&rec, bench.head, second.max), kFieldTolerance);
  // A third round keeps converging, never falls back to the uncorrected field.
  MeasureStack(&rec, &bench, 9, kArea);
  ASSERT_EQ(getCalibCoefs(&rec), 1);
  const Errors third = Evaluate(&rec, bench.head, kArea);
  Report("9x9 third round", third);
  EXPECT_LE(third.rms, 8.0);
}

TEST(EngineTest, ThreeByThreeThenNineByNineThroughIt) {
  Bench bench;
  GalvoCalRecord rec = Round(&bench, 3);
  const Errors coarse = Evaluate(&rec, bench.head, kArea);
  Report("3x3", coarse);
  EXPECT_LT(coarse.rms, 210.0 / 3);
  EXPECT_LE(WorstExcess(&rec, bench.head, coarse.max), kFieldTolerance);
  MeasureStack(&rec, &bench, 9, kArea);
  ASSERT_EQ(getCalibCoefs(&rec), 1);
  const Errors fine = Evaluate(&rec, bench.head, kArea);
  Report("9x9 through 3x3", fine);
  EXPECT_LE(fine.rms, 8.0);
  EXPECT_LE(fine.max, 25.0);
  EXPECT_LE(WorstExcess(&rec, bench.head, fine.max), kFieldTolerance);
}

}  // namespace
}  // namespace galvofit::test
