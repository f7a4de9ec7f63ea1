// How long a pending run on the simulated laser takes to end after StopMark from another thread
// (the target is well under 50 ms), and how fast a run burns lines when simulated time runs far
// ahead of real time.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "simhost/sim_mark_mgr.h"

namespace {

std::vector<tagPathData> Hatch(int lines) {
  std::vector<tagPathData> paths;
  for (int i = 0; i < lines; ++i) {
    const float y = -40.0f + 80.0f * i / lines;
    paths.push_back(Polyline({{-40.0f, y}, {40.0f, y}}));
  }
  return paths;
}

// Real time from StopMark to the return of the pending MarkPathsSDK (manual time, ms).
void BM_StopLatency(benchmark::State& state) {
  CSimMarkMgr mgr;
  mgr.AddDefaultCards();
  const std::vector<tagPathData> paths = Hatch(2000);  // 80 s of marking
  tagMarkCtlData ctl;
  tagLmcPar card = (*mgr.m_pLmcPars)[0];
  wchar_t device[] = L"0", all[] = L"";
  for (auto _ : state) {
    std::atomic<bool> returned{false};
    std::chrono::steady_clock::time_point end;
    std::thread worker([&] {
      mgr.MarkPathsSDK(device, paths, &ctl, card, nullptr);
      end = std::chrono::steady_clock::now();
      returned = true;
    });
    while (!mgr.IsMarking()) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const auto start = std::chrono::steady_clock::now();
    mgr.StopMark(all, 1);
    worker.join();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    mgr.Surface().Clear();
  }
}
BENCHMARK(BM_StopLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Lines burnt per second of real time with simulated time 10000 times faster.
void BM_FastRun(benchmark::State& state) {
  CSimMarkMgr mgr;
  mgr.AddDefaultCards();
  mgr.SetTimeFactor(10000.0);
  const std::vector<tagPathData> paths = Hatch(400);
  tagMarkCtlData ctl;
  tagLmcPar card = (*mgr.m_pLmcPars)[0];
  wchar_t device[] = L"0";
  for (auto _ : state) {
    mgr.MarkPathsSDK(device, paths, &ctl, card, nullptr);
    mgr.Surface().Clear();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}
BENCHMARK(BM_FastRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
