// Throughput of the card correction loader's point mapping (CUtil::CalibPoint) through the real
// engine on a prepared card: a 9 x 9 correction fitted from a synthetic distortion, loaded with
// CUtil::InitCalPara. Run once single-threaded and once with a thread per core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "calibration/cal_alg.h"
#include "calibration/ini_registry.h"
#include "calibration/util.h"
#include "calibration/store_only_mgr.h"

namespace {

// The card every thread maps through; prepared once.
tagLmcPar* PreparedCard() {
  static tagLmcPar* card = [] {
    const std::wstring path =
        (std::filesystem::temp_directory_path() / "orvcali_calibpoint_bench.cor").wstring();
    CCalAlg alg;
    tagStack& stack = alg.m_CalPar.Stacks[2];
    alg.m_CalPar.order = 9;
    stack.order = 9;
    for (int r = 0; r < 9; ++r) {
      for (int c = 0; c < 9; ++c) {
        const double x = -40.0 + 10.0 * c, y = 40.0 - 10.0 * r;
        const double r2 = (x * x + y * y) / 2500.0;
        stack.Points.push_back({x, y, x * (1.0 + 0.004 * r2) + 0.05, y * (1.0 - 0.003 * r2)});
      }
    }
    orv::StoreOnlyMarkMgr mgr;
    if (!alg.saveCalData(path.c_str(), &mgr)) {
      std::fprintf(stderr, "calibpoint_bench: cannot fit the correction (engine missing?)\n");
      std::exit(1);
    }
    auto* prepared = new tagLmcPar;
    prepared->nUseCorFile = 1;
    prepared->strCorFile = path.c_str();
    prepared->CalPar = alg.m_CalPar;
    if (!CUtil::InitCalPara(*prepared)) {
      std::fprintf(stderr, "calibpoint_bench: the engine does not take the correction file\n");
      std::exit(1);
    }
    return prepared;
  }();
  return card;
}

void BM_CalibPoint(benchmark::State& state) {
  tagLmcPar& card = *PreparedCard();
  float x = -45.0f, y = 45.0f;
  for (auto _ : state) {
    tagPOINTF out{};
    benchmark::DoNotOptimize(CUtil::CalibPoint(card, {x, y}, out));
    benchmark::DoNotOptimize(out);
    x += 0.37f;
    if (x > 45.0f) {
      x = -45.0f;
      y -= 0.41f;
      if (y < -45.0f) y = 45.0f;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CalibPoint)->Threads(1)->UseRealTime();
BENCHMARK(BM_CalibPoint)->ThreadPerCpu()->UseRealTime();  // points/s summed over threads

}  // namespace

BENCHMARK_MAIN();
