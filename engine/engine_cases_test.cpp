// The engine's contract beyond accuracy: the correction file round trip, bad data that must not
// give a correction, the linear fallback, per-point report, scale lines and concurrent mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <thread>
#include <vector>

#include "calibration/cor_file.h"
#include "engine/engine_test_util.h"
#include "engine/galvofit.h"
#include "platform/dynlib.h"
#include "platform/paths.h"
#include "platform/testing/system_fixtures.h"
#include "platform/testing/temp_folder.h"
#include "platform/text_codec.h"

namespace galvofit::test {
namespace {

constexpr double kMmPerUnit = 100.0 / 65535.0;

// Largest distance (mm) between the mappings of two records over the field.
double MaxMappingDifference(GalvoCalRecord* a, GalvoCalRecord* b) {
  double worst = 0;
  for (int r = 0; r <= 50; ++r)
    for (int c = 0; c <= 50; ++c) {
      const double x = -50 + 2.0 * c, y = -50 + 2.0 * r;
      double ga[2], gb[2];
      CalibPoint(a, x, y, ga);
      CalibPoint(b, x, y, gb);
      worst = std::max(worst, std::hypot(ga[0] - gb[0], ga[1] - gb[1]) * kMmPerUnit);
    }
  return worst;
}

TEST(EngineFileTest, AFileGivesTheSameCorrectionAsTheFitAndRoundsConverge) {
  orv::testing::TempFolder dir;
  Bench bench;
  GalvoCalRecord fitted;
  MeasureStack(&fitted, &bench, 9, 80.0);
  ASSERT_EQ(getCalibCoefs(&fitted), 1);
  const std::wstring path = dir.File(L"a.cor");
  WriteCorrectionFile(fitted, path);

  // The card's record, prepared from the file alone: the same source, the same mapping.
  GalvoCalRecord card;
  ASSERT_TRUE(InitCalib(path, &card));
  EXPECT_EQ(card.EngineText, fitted.EngineText);
  EXPECT_LE(MaxMappingDifference(&card, &fitted), 1e-4);

  // Second round: mark through the card, save the copy with the new stack, reload the file.
  GalvoCalRecord dialog = card;
  MeasureStack(&dialog, &bench, 9, 80.0);
  ASSERT_EQ(getCalibCoefs(&dialog), 1);
  EXPECT_EQ(dialog.nStack, 2);
  WriteCorrectionFile(dialog, path);
  ASSERT_TRUE(InitCalib(path, &card));
  EXPECT_EQ(card.EngineText, dialog.EngineText);
  const Errors first = Evaluate(&fitted, bench.head, 80.0);
  const Errors second = Evaluate(&card, bench.head, 80.0);
  EXPECT_LE(second.rms, first.rms);

  // A new process prepares the same file from scratch (no registry entry yet): same mapping.
  const std::wstring out = dir.File(L"child.txt");
  int status = -1;
  const bool forked = orv::testing::RunInChildProcess(
      [&] {
        GalvoCalRecord fresh;
        bool ok = InitCalib(path, &fresh);
        FILE* f = std::fopen(orv::ToUtf8(out).c_str(), "w");
        for (int k = 0; ok && f && k <= 100; ++k) {
          double g[2];
          CalibPoint(&fresh, -50 + k, 49 - 0.97 * k, g);
          std::fprintf(f, "%.17g %.17g\n", g[0], g[1]);
        }
        if (f) std::fclose(f);
        return ok ? 0 : 1;
      },
      &status);
  if (forked) {  // POSIX only: no fork on Windows
    ASSERT_EQ(status, 0);
    FILE* f = std::fopen(orv::ToUtf8(out).c_str(), "r");
    ASSERT_NE(f, nullptr);
    for (int k = 0; k <= 100; ++k) {
      double g[2], here[2];
      ASSERT_EQ(std::fscanf(f, "%lf %lf", &g[0], &g[1]), 2);
      CalibPoint(&card, -50 + k, 49 - 0.97 * k, here);
      EXPECT_LE(std::hypot(g[0] - here[0], g[1] - here[1]) * kMmPerUnit, 1e-4) << k;
    }
    std::fclose(f);
  }

  // A record the host filled from the file itself, without InitCalib: prepared on first use.
  GalvoCalRecord host;
  host.Stacks[2] = dialog.Stacks[2];
  host.order = 9;
  EXPECT_LE(MaxMappingDifference(&host, &card), 1e-4);
}

// A smoothing and degree chosen with a measuring noise come back from the file alone, which
// holds no noise figure: k1 and k2 carry the choice. The report says what was chosen, and a
// second round averages the noise down.
TEST(EngineFileTest, AChoiceMadeWithTheNoiseComesBackFromTheFileAlone) {
  orv::testing::TempFolder dir;
  Bench bench;
  bench.head = orv::sim::ScanHead::Broad(100.0, 4);
  GalvoCalRecord fitted;
  MeasureStack(&fitted, &bench, 17, 80.0);
  const GalvoFitOptions noise{0.005, {}};
  GalvoFitSummary sum{};
  ASSERT_EQ(GalvoFitReportWith(&fitted, &noise, nullptr, 0, &sum), 17 * 17);
  EXPECT_EQ(sum.criterion, GALVOFIT_CRITERION_UNBIASED_RISK);
  EXPECT_DOUBLE_EQ(sum.noise, 0.005);
  EXPECT_LT(sum.degree, 5);  // this smooth field wants less than the grid's own degree 5
  GalvoFitSummary plain{};
  ASSERT_EQ(GalvoFitReport(&fitted, nullptr, 0, &plain), 17 * 17);
  EXPECT_EQ(plain.criterion, GALVOFIT_CRITERION_GCV);
  EXPECT_EQ(plain.noise, 0.0);
  EXPECT_NE(plain.smoothing, sum.smoothing);

  ASSERT_EQ(getCalibCoefsWith(&fitted, &noise), 1);
  const tagStack& st = fitted.Stacks[3];
  EXPECT_EQ(st.k[1], sum.smoothing);
  EXPECT_EQ(st.k[2], sum.degree);
  EXPECT_EQ(st.k[9], kPaddedPenalty);  // the penalty the smoothing belongs to
  const std::wstring path = dir.File(L"noise.cor");
  WriteCorrectionFile(fitted, path);
  GalvoCalRecord card;
  ASSERT_TRUE(InitCalib(path, &card));
  EXPECT_EQ(card.EngineText, fitted.EngineText);
  EXPECT_LE(MaxMappingDifference(&card, &fitted), 1e-6);

  GalvoCalRecord dialog = card;
  MeasureStack(&dialog, &bench, 17, 80.0);
  ASSERT_EQ(GalvoFitReportWith(&dialog, &noise, nullptr, 0, &sum), 17 * 17);
  EXPECT_NEAR(sum.noise, 0.005 / std::sqrt(2.0), 1e-12);
  ASSERT_EQ(getCalibCoefsWith(&dialog, &noise), 1);
  EXPECT_EQ(dialog.nStack, 2);
  EXPECT_EQ(dialog.Stacks[3].k[1], sum.smoothing);

  // Without a spline part there is nothing to choose.
  GalvoCalRecord coarse;
  MeasureStack(&coarse, &bench, 3, 80.0);
  ASSERT_EQ(GalvoFitReportWith(&coarse, &noise, nullptr, 0, &sum), 9);
  EXPECT_EQ(sum.criterion, GALVOFIT_CRITERION_NONE);
  EXPECT_EQ(sum.smoothing, -1.0);
  EXPECT_EQ(sum.degree, 2);
}

// The module's own writer and reader carry the correction: a 9 x 9 round through a 3 x 3 one.
TEST(EngineFileTest, TheModulesWriterAndReaderCarryTheCorrection) {
  orv::testing::TempFolder dir;
  const std::wstring path = dir.File(L"module.cor");
  Bench bench;
  GalvoCalRecord rec;
  MeasureStack(&rec, &bench, 3, 80.0);
  ASSERT_EQ(getCalibCoefs(&rec), 1);
  {
    CIniFile store(CString(path), true);
    ASSERT_TRUE(orv::WriteCorFile(store, rec));
  }
  GalvoCalRecord card;
  ASSERT_TRUE(InitCalib(path, &card));
  MeasureStack(&card, &bench, 9, 80.0);  // through the 3 x 3 correction from the file
  ASSERT_EQ(getCalibCoefs(&card), 1);
  {
    CIniFile store(CString(path), true);
    ASSERT_TRUE(orv::WriteCorFile(store, card));
  }
  GalvoCalRecord again;
  ASSERT_TRUE(InitCalib(path, &again));
  EXPECT_EQ(again.EngineText, card.EngineText);
  EXPECT_LE(MaxMappingDifference(&again, &card), 1e-4);
  EXPECT_LE(Evaluate(&again, bench.head, 80.0).rms, 8.0);
  GalvoCalRecord host;  // read by the module's reader, never through InitCalib
  {
    CIniFile store(CString(path), true);
    store.Load();
    ASSERT_TRUE(orv::ReadCorFile(store, host));
  }
  EXPECT_LE(MaxMappingDifference(&host, &card), 1e-4);
}

TEST(EngineFileTest, FilesWithoutACorrectionMapLinearly) {
  orv::testing::TempFolder dir;
  GalvoCalRecord rec;
  EXPECT_FALSE(InitCalib(dir.File(L"missing.cor"), &rec));
  EXPECT_TRUE(rec.EngineText.empty());  // unreadable: the record stays as it was
  orv::testing::WriteBytes(dir.File(L"empty.cor"), "[CalCoefs]\r\ncaltype=2\r\norder=9\r\n");
  EXPECT_FALSE(InitCalib(dir.File(L"empty.cor"), &rec));
  double g[2];
  EXPECT_FALSE(CalibPoint(&rec, 10, -10, g));
  EXPECT_NEAR(g[0], 10 * 655.35 + 32768, 1e-9);
  EXPECT_NEAR(g[1], -10 * 655.35 + 32768, 1e-9);
}

// A stack in use that lost points (a file cut after PNT38 of 81, a point line with a field too
// few or too many) is no correction, from a file or in a host's record: never a fit of what is
// left.
TEST(EngineFileTest, AStackThatLostPointsMapsLinearly) {
  orv::testing::TempFolder dir;
  Bench bench;
  GalvoCalRecord fitted;
  MeasureStack(&fitted, &bench, 9, 80.0);
  ASSERT_EQ(getCalibCoefs(&fitted), 1);
  const std::wstring path = dir.File(L"a.cor");
  WriteCorrectionFile(fitted, path);
  const std::string whole = orv::testing::ReadBytes(path);
  const size_t at = whole.find("PNT39=");
  ASSERT_NE(at, std::string::npos);
  const size_t end = whole.find("\r\n", at) + 2;
  std::string cut = whole;
  for (int j = 39; j < 81; ++j) {
    const size_t from = cut.find("PNT" + std::to_string(j) + "=");
    cut.erase(from, cut.find("\r\n", from) + 2 - from);
  }
  const std::pair<const char*, std::string> files[] = {
      {"cut after PNT38", cut},
      {"three fields", std::string(whole).replace(at, end - at, "PNT39=1 2 3\r\n")},
      {"five fields", std::string(whole).replace(at, end - at, "PNT39=1 2 3 4 5\r\n")},
  };
  for (const auto& [what, bytes] : files) {
    orv::testing::WriteBytes(path, bytes);
    GalvoCalRecord card;
    EXPECT_FALSE(InitCalib(path, &card)) << what;
    double g[2];
    EXPECT_FALSE(CalibPoint(&card, 10, -10, g)) << what;
    EXPECT_NEAR(g[0], 10 * 655.35 + 32768, 1e-9) << what;
  }
  GalvoCalRecord host;  // the module's reader keeps the points read before the cut
  host.Stacks[2] = fitted.Stacks[2];
  host.Stacks[2].Points.resize(39);
  host.order = 9;
  double g[2];
  EXPECT_FALSE(CalibPoint(&host, 10, -10, g));
  EXPECT_NEAR(g[1], -10 * 655.35 + 32768, 1e-9);
}

// Bad stacks: getCalibCoefs refuses them and leaves the record as it was; GalvoFitReport names
// the check that refused them, its language key and the figure it found.
TEST(EngineCasesTest, DegenerateDataGivesNoCorrection) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    int n;
    void (*spoil)(std::vector<tagCalPoint>&, double, double);
    GalvoFitRefusal code;
    double lo, hi;  // the range of the figure
  };
  const Case cases[] = {
      {"fewer than 9 points", 3, [](auto& p, double, double) { p.resize(8); },
       GALVOFIT_TOO_FEW_POINTS, 8, 8},
      {"all nominal equal", 3,
       [](auto& p, double, double) {
         for (auto& q : p) q.xNominal = q.yNominal = 1.0;
       },
       GALVOFIT_DEGENERATE, 0, 0},
      {"collinear", 3,
       [](auto& p, double, double) {
         for (auto& q : p) q.yNominal = q.xNominal, q.yMeasured = q.xMeasured;
       },
       GALVOFIT_DEGENERATE, 0, 0},
      {"NaN", 9, [](auto& p, double n, double) { p[40].xMeasured = n; }, GALVOFIT_NON_FINITE, 41,
       41},
      {"infinity", 9, [](auto& p, double, double i) { p[3].yMeasured = i; }, GALVOFIT_NON_FINITE, 4,
       4},
      {"all measured zero", 9,
       [](auto& p, double, double) {
         for (auto& q : p) q.xMeasured = q.yMeasured = 0.0;
       },
       GALVOFIT_DISTORTION, 50, 80},
      {"10 mm typo on 3x3", 3, [](auto& p, double, double) { p[0].xMeasured += 10.0; },
       GALVOFIT_DISTORTION, 10, 60},
      {"half the points far off", 9,
       [](auto& p, double, double) {
         for (size_t i = 0; i < p.size(); i += 2) p[i].xMeasured += 0.5 + 0.01 * i;
       },
       GALVOFIT_NOT_SMOOTH, 0.1, 1.0},
      {"a third of the points far off", 9,
       [](auto& p, double, double) {
         for (size_t i = 0; i < p.size(); i += 3) p[i].yMeasured += i % 2 ? 0.4 : -0.4;
       },
       GALVOFIT_TOO_MANY_OUTLIERS, 21, 40},
      // A wrong field size or wrong units: the head's own field stretched by a tenth.
      {"X scaled by 1.10", 9,
       [](auto& p, double, double) {
         for (auto& q : p) q.xMeasured *= 1.10;
       },
       GALVOFIT_DISTORTION, 5.0, 7.0},
      // A smooth field whose slope leaves 0.8 .. 1.25 without moving a point by 5 mm: steepest
      // in the middle, flattest just beyond the area.
      {"fold", 9,
       [](auto& p, double, double) {
         for (auto& q : p) q.xMeasured = q.xNominal + 4.5 * std::sin(q.xNominal * M_PI / 50);
       },
       GALVOFIT_FOLD, 0.2, 0.8},
  };
  for (const Case& c : cases) {
    Bench bench;
    GalvoCalRecord rec;
    MeasureStack(&rec, &bench, c.n, 80.0);
    const int slot = c.n == 3 ? 0 : 2;
    c.spoil(rec.Stacks[slot].Points, nan, inf);
    const GalvoCalRecord before = rec;
    GalvoFitSummary sum{};
    EXPECT_EQ(GalvoFitReport(&rec, nullptr, 0, &sum), -1) << c.name;
    EXPECT_EQ(sum.refusal, c.code) << c.name << ": " << sum.refusal_text;
    EXPECT_GE(sum.refusal_value, c.lo) << c.name;
    EXPECT_LE(sum.refusal_value, c.hi) << c.name;
    EXPECT_EQ(std::string(sum.refusal_key).rfind("IDS_FIT_", 0), 0u) << c.name;
    EXPECT_EQ(getCalibCoefs(&rec), 0) << c.name;
    EXPECT_EQ(rec.EngineText, before.EngineText) << c.name;
    EXPECT_EQ(rec.EngineInt, before.EngineInt) << c.name;
    EXPECT_EQ(rec.Stacks[slot].k[0], before.Stacks[slot].k[0]) << c.name;
    ASSERT_EQ(rec.Stacks[slot].Points.size(), before.Stacks[slot].Points.size());
    for (size_t i = 0; i < rec.Stacks[slot].Points.size(); ++i) {
      const double a = rec.Stacks[slot].Points[i].xMeasured;
      const double b = before.Stacks[slot].Points[i].xMeasured;
      EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << c.name;
    }
  }
  GalvoCalRecord odd;
  odd.order = 7;
  EXPECT_EQ(getCalibCoefs(&odd), 0);
  EXPECT_EQ(getCalibCoefs(nullptr), 0);
  GalvoFitSummary sum{};
  EXPECT_EQ(GalvoFitReport(&odd, nullptr, 0, &sum), -1);
  EXPECT_EQ(sum.refusal, GALVOFIT_TOO_FEW_POINTS);
}

// The reason names the check, the figure and what to look at.
TEST(EngineCasesTest, ARefusalSaysWhichCheckAndTheFigure) {
  Bench bench;
  GalvoCalRecord rec;
  MeasureStack(&rec, &bench, 9, 80.0);
  for (auto& q : rec.Stacks[2].Points) q.xMeasured *= 1.10;
  GalvoFitSummary sum{};
  ASSERT_EQ(GalvoFitReport(&rec, nullptr, 0, &sum), -1);
  const std::string text = sum.refusal_text;
  EXPECT_EQ(std::string(sum.refusal_key), "IDS_FIT_DISTORTION");
  EXPECT_NE(text.find("distortion check"), std::string::npos) << text;
  char figure[32];
  std::snprintf(figure, sizeof figure, "%.3g mm", sum.refusal_value);
  EXPECT_NE(text.find(figure), std::string::npos) << text;
  EXPECT_NE(text.find("check the field size and the units"), std::string::npos) << text;
  // The same stack with the right scale is accepted, and says so.
  MeasureStack(&rec, &bench, 9, 80.0);
  ASSERT_EQ(GalvoFitReport(&rec, nullptr, 0, &sum), 81);
  EXPECT_EQ(sum.refusal, GALVOFIT_ACCEPTED);
  EXPECT_STREQ(sum.refusal_key, "");
}

// The one pass reports and stores what the report and the fit give apart: the same summary, the
// same points, the same stored record; on a first round and on a second marked through it.
TEST(EngineCasesTest, OnePassReportsAndStoresAsTheTwoCalls) {
  Bench bench;
  GalvoCalRecord two;
  MeasureStack(&two, &bench, 17, 80.0);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    if (round == 2) MeasureStack(&two, &bench, 17, 80.0);  // through the first round's correction
    GalvoCalRecord one = two;
    std::vector<GalvoFitPoint> p1(17 * 17), p2(17 * 17);
    GalvoFitSummary s1{}, s2{};
    ASSERT_EQ(GalvoFitAndReport(&one, nullptr, p1.data(), 17 * 17, &s1), 17 * 17);
    ASSERT_EQ(GalvoFitReport(&two, p2.data(), 17 * 17, &s2), 17 * 17);
    ASSERT_EQ(getCalibCoefs(&two), 1);
    EXPECT_EQ(s1.refusal, s2.refusal);
    EXPECT_EQ(s1.smoothing, s2.smoothing);
    EXPECT_EQ(s1.degree, s2.degree);
    EXPECT_EQ(s1.criterion, s2.criterion);
    EXPECT_EQ(s1.rms_residual, s2.rms_residual);
    EXPECT_EQ(s1.outliers, s2.outliers);
    for (int i = 0; i < 17 * 17; ++i) {
      EXPECT_EQ(p1[i].xExpected, p2[i].xExpected) << i;
      EXPECT_EQ(p1[i].residual, p2[i].residual) << i;
    }
    EXPECT_EQ(one.EngineText, two.EngineText);
    EXPECT_EQ(one.nStack, two.nStack);
    for (int k = 0; k < 20; ++k) EXPECT_EQ(one.Stacks[3].k[k], two.Stacks[3].k[k]) << k;
    for (int i = 0; i < 17 * 17; ++i)
      EXPECT_EQ(one.Stacks[3].Points[i].xMeasured, two.Stacks[3].Points[i].xMeasured) << i;
  }
}

TEST(EngineCasesTest, ATypoIsFlaggedAndDoesNotPullTheFit) {
  Bench bench;
  GalvoCalRecord rec;
  MeasureStack(&rec, &bench, 9, 80.0);
  rec.Stacks[2].Points[30].yMeasured += 10.0;  // one 10 mm typo
  std::vector<GalvoFitPoint> pts(81);
  GalvoFitSummary sum{};
  ASSERT_EQ(GalvoFitReport(&rec, pts.data(), 81, &sum), 81);
  EXPECT_EQ(sum.outliers, 1);
  EXPECT_EQ(pts[30].outlier, 1);
  EXPECT_NEAR(pts[30].residual, 10.0, 0.1);
  EXPECT_LT(sum.rms_residual, 0.02);
  ASSERT_EQ(getCalibCoefs(&rec), 1);
  const Errors e = Evaluate(&rec, bench.head, 80.0);
  EXPECT_LT(e.rms, 10.0);
  EXPECT_LT(e.max, 40.0);
}

TEST(EngineCasesTest, UnpreparedRecordsMapLinearlyAndClamp) {
  GalvoCalRecord rec;  // no points anywhere
  double g[2];
  EXPECT_FALSE(CalibPoint(&rec, 0, 0, g));
  EXPECT_EQ(g[0], 32768.0);
  EXPECT_EQ(g[1], 32768.0);
  EXPECT_FALSE(CalibPoint(&rec, 60, -60, g));
  EXPECT_EQ(g[0], 65535.0);
  EXPECT_EQ(g[1], 0.0);
  EXPECT_FALSE(CalibPoint(&rec, std::nan(""), 1, g));
  EXPECT_EQ(g[0], 32768.0);
  EXPECT_FALSE(CalibPoint(nullptr, 1, 1, g));
  EXPECT_FALSE(CalibPoint(&rec, 1, 1, nullptr));

  Bench bench;
  MeasureStack(&rec, &bench, 9, 80.0);
  ASSERT_EQ(getCalibCoefs(&rec), 1);
  EXPECT_TRUE(CalibPoint(&rec, 60, -60, g));
  EXPECT_GE(g[1], 0.0);
  EXPECT_LE(g[0], 65535.0);
  // A prepared record: far points clamp, the field's corners stay inside the table, and a point
  // that is no number maps to the centre and reports no correction.
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(CalibPoint(&rec, 1e300, -1e300, g));
  EXPECT_EQ(g[0], 65535.0);
  EXPECT_EQ(g[1], 0.0);
  for (double corner : {-50.0, 50.0}) {
    EXPECT_TRUE(CalibPoint(&rec, corner, corner, g));
    EXPECT_TRUE(std::isfinite(g[0]) && std::isfinite(g[1])) << corner;
  }
  for (double bad : {std::nan(""), inf, -inf}) {
    EXPECT_FALSE(CalibPoint(&rec, bad, 1, g)) << bad;
    EXPECT_EQ(g[0], 32768.0) << bad;
    EXPECT_FALSE(CalibPoint(&rec, 1, bad, g)) << bad;
    EXPECT_EQ(g[1], 32768.0) << bad;
  }
  // Another field size on the same record: the handle no longer fits and is prepared afresh.
  GalvoCalRecord wide = rec;
  wide.WorkSize = 200.0;
  double w[2];
  EXPECT_TRUE(CalibPoint(&wide, 10, 0, w));
  EXPECT_NE(wide.EngineInt, rec.EngineInt);
  EXPECT_NEAR(w[0], 10 * 65535.0 / 200 + 32768, 0.5 * 65535.0 / 200);  // within the correction
  rec.caltype = 1;                                                     // no stack correction
  EXPECT_FALSE(CalibPoint(&rec, 10, 0, g));
  EXPECT_DOUBLE_EQ(g[0], 10 * 655.35 + 32768);
}

TEST(EngineCasesTest, ScaleLinesConstrainTheAxesBeyondTheGrid) {
  Bench bench;
  GalvoCalRecord plain;
  MeasureStack(&plain, &bench, 3, 60.0);
  GalvoCalRecord lines = plain;
  tagStack& st = lines.Stacks[0];
  st.grid = 1;
  st.LineCount = 21;
  for (int j = 0; j < 21; ++j) {
    const double p = -50.0 + 5.0 * j;
    st.XT.push_back(p);
    st.YT.push_back(p);
    st.XA.push_back(bench.head.Landed(p, 0).x);
    st.YA.push_back(bench.head.Landed(0, p).y);
    st.XR.push_back(1.0);
    st.YR.push_back(1.0);
  }
  st.XA[4] = -100000.0;  // a line without a measured value
  ASSERT_EQ(getCalibCoefs(&plain), 1);
  ASSERT_EQ(getCalibCoefs(&lines), 1);
  auto axis_error = [&](GalvoCalRecord* rec) {
    double worst = 0;
    for (double p = -48; p <= 48; p += 4) {
      double g[2];
      CalibPoint(rec, p, 0, g);
      const orv::sim::Point2 c = bench.head.FromGalvo(g[0], g[1]);
      worst = std::max(worst, std::abs(bench.head.Landed(c.x, c.y).x - p));
    }
    return worst;
  };
  EXPECT_LT(axis_error(&lines), 0.5 * axis_error(&plain));
}

TEST(EngineCasesTest, ConcurrentMappingOfAHostFilledRecord) {
  Bench bench;
  GalvoCalRecord fitted;
  MeasureStack(&fitted, &bench, 17, 80.0);
  ASSERT_EQ(getCalibCoefs(&fitted), 1);
  GalvoCalRecord host;  // filled by the host, never prepared: prepared on first use
  host.order = 17;
  host.Stacks[3] = fitted.Stacks[3];
  std::vector<std::thread> threads;
  std::vector<double> worst(4, 0.0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        const double x = -45 + (i * 7 % 90), y = 45 - (i * 13 % 90);
        double a[2], b[2];
        CalibPoint(&host, x, y, a);
        CalibPoint(&fitted, x, y, b);
        worst[t] = std::max(worst[t], std::hypot(a[0] - b[0], a[1] - b[1]));
      }
    });
  for (auto& th : threads) th.join();
  for (double w : worst) EXPECT_LT(w * kMmPerUnit, 1e-4);
}

TEST(EngineLibraryTest, OnlyTheEntriesAreVisible) {
  const std::wstring file = orv::LibraryFileName(L"GalvoFit");
  orv::LibHandle lib = orv::LoadLibrary(orv::FolderOfAddress(&kMmPerUnit) + file);
  if (!lib) lib = orv::LoadLibrary(orv::ExeFolder() + file);
  ASSERT_NE(lib, nullptr) << orv::LastDynLibErrorText();
  for (const char* name : {"getCalibCoefs", "getCalibCoefsWith", "InitCalib", "CalibPoint",
                           "GalvoFitReport", "GalvoFitReportWith", "GalvoFitAndReport",
                           "GalvoFitRecorded"})
    EXPECT_NE(orv::GetProcAddress(lib, name), nullptr) << name;
  EXPECT_EQ(orv::GetProcAddress(lib, "_ZN8galvofit8FitFieldERKNS_7FitDataERKNS_10FitOptionsE"),
            nullptr);
  auto fit = reinterpret_cast<GetCalibCoefsFn>(orv::GetProcAddress(lib, "getCalibCoefs"));
  GalvoCalRecord rec;
  EXPECT_EQ(fit(&rec), 0);
  orv::FreeLibrary(lib);
}

}  // namespace
}  // namespace galvofit::test
