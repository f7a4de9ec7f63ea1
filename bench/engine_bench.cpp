// The correction engine: fitting a stack (getCalibCoefs), preparing a record from a full
// correction file (InitCalib), and mapping points (CalibPoint) against a plain bilinear lookup in
// a 257 x 257 table, the reference for the hot path.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "engine/engine_test_util.h"
#include "engine/field_fit.h"
#include "engine/galvofit.h"
#include "engine/grid_penalty.h"
#include "engine/source.h"
#include "platform/profile.h"
#include "platform/testing/temp_folder.h"

namespace {

using galvofit::test::Bench;
using galvofit::test::MeasureStack;

// Perturbs the data of every run (across repetitions too), so that no run finds its correction
// already prepared in the registry.
int64_t g_run = 0;

// An uncorrected round of n x n on the default head.
GalvoCalRecord Measured(int n) {
  Bench bench;
  GalvoCalRecord rec;
  MeasureStack(&rec, &bench, n, 80.0);
  return rec;
}

void BM_GetCalibCoefs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const GalvoCalRecord measured = Measured(n);
  const int slot = SlotOfOrder(n);
  for (auto _ : state) {
    state.PauseTiming();
    GalvoCalRecord rec = measured;
    rec.Stacks[slot].Points[0].xMeasured += 1e-6 * static_cast<double>(++g_run);
    state.ResumeTiming();
    benchmark::DoNotOptimize(getCalibCoefs(&rec));
  }
}
BENCHMARK(BM_GetCalibCoefs)->Arg(9)->Arg(33)->Arg(65)->Unit(benchmark::kMillisecond);

// The report the dialog and the tool ask for before the fit: the fit of the data as typed and
// the whole of getCalibCoefs's checks, table included.
void BM_GalvoFitReport(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const GalvoCalRecord measured = Measured(n);
  const int slot = SlotOfOrder(n);
  std::vector<GalvoFitPoint> points(static_cast<size_t>(n) * n);
  for (auto _ : state) {
    state.PauseTiming();
    GalvoCalRecord rec = measured;
    rec.Stacks[slot].Points[0].xMeasured += 1e-6 * static_cast<double>(++g_run);
    GalvoFitSummary summary{};
    state.ResumeTiming();
    benchmark::DoNotOptimize(
        GalvoFitReport(&rec, points.data(), static_cast<int>(points.size()), &summary));
  }
}
BENCHMARK(BM_GalvoFitReport)->Arg(9)->Arg(65)->Unit(benchmark::kMillisecond);

// The save road (the dialog's, `orvcali fit`): the report, then the fit that stores. Timed is
// the engine's one pass (GalvoFitAndReport); the peer, in the same iterations, is what the road
// made before: GalvoFitReport, which fitted the data as typed and then planned the fit, and
// getCalibCoefs, which planned it again (target: one pass at most 0.6 x). The report of today
// plans once; its fit of the data as typed is made here beside it.
void BM_FitRoad(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const GalvoCalRecord measured = Measured(n);
  const int slot = SlotOfOrder(n);
  std::vector<GalvoFitPoint> points(static_cast<size_t>(n) * n);
  double one = 0, two = 0;
  auto seconds = [](auto since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
  };
  for (auto _ : state) {
    GalvoCalRecord a = measured, b = measured;
    a.Stacks[slot].Points[0].xMeasured += 1e-6 * static_cast<double>(++g_run);
    b.Stacks[slot].Points[0].xMeasured += 1e-6 * static_cast<double>(++g_run);
    GalvoFitSummary summary{};
    auto start = std::chrono::steady_clock::now();
    galvofit::Source typed;
    galvofit::SourceFromStack(b, slot, &typed);
    benchmark::DoNotOptimize(galvofit::FitField(typed.data, {}).ok);
    GalvoFitReport(&b, points.data(), static_cast<int>(points.size()), &summary);
    getCalibCoefs(&b);
    two += seconds(start);
    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(GalvoFitAndReport(&a, nullptr, points.data(),
                                               static_cast<int>(points.size()), &summary));
    const double t = seconds(start);
    one += t;
    state.SetIterationTime(t);
  }
  state.counters["two_pass_ms"] = 1000 * two / static_cast<double>(state.iterations());
  state.counters["ratio"] = two > 0 ? one / two : 0;
}
BENCHMARK(BM_FitRoad)->Arg(65)->Arg(33)->Arg(9)->UseManualTime()->Unit(benchmark::kMillisecond);

// A process's first fit of a grid with the penalty continued past the area: the penalty's basis
// built (or, for 33 x 33, read from the library's table), then the fit; the peer, in the same
// iterations, is the fit with the open grid's penalty and the old degree rule, as the engine fitted
// these grids before the penalty was continued. The ratio is of the fit alone: the save road adds
// the table and the checks (about 20 ms on these grids), which the penalty does not change.
void BM_FirstFit(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const GalvoCalRecord measured = Measured(n);
  galvofit::Source s;
  galvofit::SourceFromStack(measured, SlotOfOrder(n), &s);
  galvofit::FitOptions open;
  open.penalty = galvofit::kOpenPenalty;
  open.stiff_rule = false;
  double padded_s = 0, open_s = 0;
  auto seconds = [](auto since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
  };
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(galvofit::BuildPaddedBasis(n, 4, 8));
    benchmark::DoNotOptimize(galvofit::FitField(s.data, {}).ok);  // the cached basis: the fit
    const double t = seconds(start);
    padded_s += t;
    state.SetIterationTime(t);
    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(galvofit::FitField(s.data, open).ok);
    open_s += seconds(start);
  }
  state.counters["open_ms"] = 1000 * open_s / static_cast<double>(state.iterations());
  state.counters["ratio"] = open_s > 0 ? padded_s / open_s : 0;
}
BENCHMARK(BM_FirstFit)->Arg(17)->Arg(25)->Arg(33)->UseManualTime()->Unit(benchmark::kMillisecond);

// A file with all seven stacks complete; the stack in use is the 65 x 65 one.
void BM_InitCalibFullFile(benchmark::State& state) {
  orv::testing::TempFolder dir;
  const std::wstring path = dir.File(L"full.cor");
  Bench bench;
  GalvoCalRecord rec;
  for (int slot = 0; slot < kStackCount; ++slot) {
    MeasureStack(&rec, &bench, OrderOfSlot(slot), 80.0);
    getCalibCoefs(&rec);
  }
  rec.order = 65;
  galvofit::test::WriteCorrectionFile(rec, path);
  const tagCalPoint p = rec.Stacks[5].Points[0];
  for (auto _ : state) {
    state.PauseTiming();
    // A new value in the file each time, and no parsed copy kept: as in a new process.
    wchar_t text[160];
    std::swprintf(text, 160, L"%03.6f %03.6f %03.6f %03.6f", p.xNominal, p.yNominal,
                  p.xMeasured + 1e-6 * static_cast<double>(++g_run), p.yMeasured);
    orv::ProfileWriteString(L"Cal65", L"PNT0", text, path);
    orv::ProfileFlushCache();
    GalvoCalRecord card;
    state.ResumeTiming();
    benchmark::DoNotOptimize(InitCalib(path, &card));
  }
}
BENCHMARK(BM_InitCalibFullFile)->Unit(benchmark::kMillisecond);

std::vector<double> Points() {
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> u(-50.0, 50.0);
  std::vector<double> p(2048);
  for (double& v : p) v = u(rng);
  return p;
}

// One record and one reference table for every thread: the threads map through the same
// prepared correction, as a card's marking threads do.
GalvoCalRecord* PreparedRecord() {
  static GalvoCalRecord* rec = [] {
    Bench bench;
    auto* r = new GalvoCalRecord;
    MeasureStack(r, &bench, 17, 80.0);
    getCalibCoefs(r);
    return r;
  }();
  return rec;
}

constexpr int kSize = 257;

const std::vector<float>& ReferenceTable() {
  static const std::vector<float> table = [] {
    std::vector<float> t(kSize * kSize * 2);
    for (size_t k = 0; k < t.size(); ++k) t[k] = static_cast<float>(std::sin(0.01 * k));
    return t;
  }();
  return table;
}

void BM_CalibPoint(benchmark::State& state) {
  GalvoCalRecord* rec = PreparedRecord();
  const std::vector<double> pts = Points();
  double out[2];
  for (auto _ : state) {
    for (size_t k = 0; k < pts.size(); k += 2) {
      CalibPoint(rec, pts[k], pts[k + 1], out);
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pts.size() / 2));
}
BENCHMARK(BM_CalibPoint)->Threads(1)->UseRealTime();
BENCHMARK(BM_CalibPoint)->ThreadPerCpu()->UseRealTime();  // points/s summed over threads

// The reference: bilinear interpolation of offsets in a 257 x 257 float table, as plain code.
void BM_BilinearReference(benchmark::State& state) {
  const double field = 100.0, to_index = (kSize - 1) / field, to_galvo = 65535.0 / field;
  const std::vector<float>& table = ReferenceTable();
  const std::vector<double> pts = Points();
  double out[2];
  for (auto _ : state) {
    for (size_t k = 0; k < pts.size(); k += 2) {
      const double x = pts[k], y = pts[k + 1];
      const double fx = std::clamp((x + 50.0) * to_index, 0.0, kSize - 1.000001);
      const double fy = std::clamp((y + 50.0) * to_index, 0.0, kSize - 1.000001);
      const int i = static_cast<int>(fx), j = static_cast<int>(fy);
      const double ax = fx - i, ay = fy - j;
      const float* p = &table[(static_cast<size_t>(j) * kSize + i) * 2];
      const float* q = p + 2 * kSize;
      out[0] = x * to_galvo + 32768.0 + (1 - ax) * (1 - ay) * p[0] + ax * (1 - ay) * p[2] +
               (1 - ax) * ay * q[0] + ax * ay * q[2];
      out[1] = y * to_galvo + 32768.0 + (1 - ax) * (1 - ay) * p[1] + ax * (1 - ay) * p[3] +
               (1 - ax) * ay * q[1] + ax * ay * q[3];
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pts.size() / 2));
}
BENCHMARK(BM_BilinearReference)->Threads(1)->UseRealTime();
BENCHMARK(BM_BilinearReference)->ThreadPerCpu()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
